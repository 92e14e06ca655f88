// A window that another program's files can be dragged from, as from a file manager: a press in
// it starts a drag of the files on its command line, as a copy. The end-to-end test drives it with
// real mouse events, so that the drop reaches the program through the X server's protocol.
#include <QApplication>
#include <QDrag>
#include <QList>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

namespace {

class TDragSource : public QWidget {
  public:
    explicit TDragSource(QList<QUrl> urls) : FUrls(std::move(urls)) {
        setWindowTitle("Drag source");
        resize(200, 120);
    }

  protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* data = new QMimeData;
        data->setUrls(FUrls);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    }

  private:
    QList<QUrl> FUrls;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QList<QUrl> urls;
    for (int i = 1; i < argc; ++i)
        urls << QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i]));
    TDragSource source(urls);
    source.move(20, 20);
    source.show();
    return application.exec();
}
