#include "window/Unit1.h"

#include "decoding/DecodeFile.h"
#include "window/Application.h"
#include "window/OpenDialog.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

TForm1* Form1 = nullptr;

namespace {

// A font given by its classic name and its height in pixels.
QFont PixelFont(const QString& family, int pixels, bool bold = false) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QLabel* GreyLabel(QWidget* parent, const QString& text, QRect bounds) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(bounds);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(PixelFont("MS Sans Serif", 11));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(128, 128, 128));
    label->setPalette(palette);
    return label;
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle("Quarlin v0.3");
    setWindowIcon(QIcon(":/quarlin.svg"));
    // A tool window does not end the program when closed; this one is the program.
    setAttribute(Qt::WA_QuitOnClose);
    setFixedSize(171, 111);
    setFont(PixelFont("MS Sans Serif", 11));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);
    setAutoFillBackground(true);
    if (Application)
        Application->MainForm = this;

    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(10, 39, 150, 10);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(PixelFont("Small Fonts", 9));

    Label2 = GreyLabel(this, "Decodificador yEnc", {32, 72, 107, 13});
    Label2->setObjectName("Label2");
    Label3 = GreyLabel(this, "Fitxers .txt i .ntx", {37, 88, 97, 13});
    Label3->setObjectName("Label3");

    Button1 = new QPushButton("&Decodificar fitxer(s)", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(15, 8, 137, 25);
    Button1->setFont(PixelFont("MS Sans Serif", 11, true));
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setGeometry(8, 56, 153, 9);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    setTabOrder(Button1, ProgressBar1);

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->setObjectName("OpenDialog1");
    OpenDialog1->SetFilter("Fitxers de text (*.txt, *.ntx)|*.txt;*.ntx|Tots els fitxers|*.*");

    Button1->setFocus();
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!FCentred && screen()) {
        FCentred = true;
        QRect frame = frameGeometry();
        frame.moveCenter(screen()->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TForm1::Button1Click() {
    if (!OpenDialog1->Execute())
        return;
    Button1->setEnabled(false);
    const QStringList files = OpenDialog1->Files();
    ProgressBar1->setMaximum(static_cast<int>(files.size()) - 1);
    TDecodeReports reports;
    reports.ShowName = [this](const std::string& name) { ShowSectionName(name); };
    reports.ClearName = [this] { ClearSectionName(); };
    auto endRun = [this] {
        Button1->setEnabled(true);
        ProgressBar1->setValue(0);
    };
    try {
        for (qsizetype k = 0; k < files.size(); ++k) {
            ProgressBar1->setValue(static_cast<int>(k));
            DecodeFile(QFile::encodeName(files[k]).toStdString(), reports);
        }
    } catch (const std::exception& error) {
        // Qt's own frames are built without exceptions, so the run's error stops here.
        endRun();
        Application->ShowException(error);
        return;
    }
    endRun();
}

void TForm1::ShowSectionName(const std::string& name) {
    Label1->setText(
        QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size()))));
    QCoreApplication::processEvents();
}

void TForm1::ClearSectionName() {
    Label1->clear();
}
