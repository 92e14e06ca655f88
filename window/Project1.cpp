#include "window/Application.h"
#include "window/Unit1.h"

int main(int argc, char* argv[]) {
    TApplication application(argc, argv);
    application.setApplicationName("Quarlin");
    Form1 = new TForm1;
    Form1->show();
    const int result = application.exec();
    delete Form1;
    return result;
}
