#include "window/Unit1.h"

#include "decoding/DecodeFile.h"
#include "window/Application.h"
#include "window/MessageBox.h"
#include "window/OpenDialog.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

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

// The local files among the dropped addresses, in their order; folders and remote files are not
// decoded.
std::vector<std::string> DroppedFiles(const QMimeData* data) {
    std::vector<std::string> paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isDir())
            paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    return paths;
}

// Takes a drag of files while no run goes on, as a copy: a move would let the file manager delete
// what it dropped.
bool AcceptDrop(QDropEvent* event, bool idle) {
    const Qt::DropActions actions = event->possibleActions();
    if (!idle || DroppedFiles(event->mimeData()).empty() ||
        !(actions & (Qt::CopyAction | Qt::LinkAction))) {
        event->ignore();
        return false;
    }
    event->setDropAction(actions & Qt::CopyAction ? Qt::CopyAction : Qt::LinkAction);
    event->accept();
    return true;
}

// Gives a bar left at 0..0 by a one-file run the range 0..1 at 0. Qt's style keeps the busy
// animation going until it draws the bar with some progress, so that is drawn once, off screen.
void StopBusyBar(QProgressBar* bar) {
    bar->setMaximum(1);
    QStyleOptionProgressBar option;
    option.initFrom(bar);
    option.minimum = 0;
    option.maximum = 1;
    option.progress = 1;
    option.styleObject = bar;
    QPixmap scratch(bar->size());
    QPainter painter(&scratch);
    bar->style()->drawControl(QStyle::CE_ProgressBarContents, &option, &painter, bar);
}

// The most of a damage report the box lists; the rest is counted.
constexpr std::size_t DamageLines = 20;

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle("Quarlin v" QUARLIN_VERSION);
    setWindowIcon(QIcon(":/quarlin.svg"));
    // A tool window does not end the program when closed; this one is the program.
    setAttribute(Qt::WA_QuitOnClose);
    setFixedSize(171, 111);
    setFont(PixelFont("MS Sans Serif", 11));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);
    setAutoFillBackground(true);
    setAcceptDrops(true);
    if (Application)
        Application->MainForm = this;

    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(10, 39, 150, 10);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(PixelFont("Small Fonts", 9));
    // Section names are the poster's bytes, never markup.
    Label1->setTextFormat(Qt::PlainText);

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

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    AcceptDrop(event, Idle());
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
    AcceptDrop(event, Idle());
}

void TForm1::dropEvent(QDropEvent* event) {
    if (!AcceptDrop(event, Idle()))
        return;
    const std::vector<std::string> paths = DroppedFiles(event->mimeData());
    // The run starts once the drop is over, so that the program it came from is not kept waiting;
    // the button is off meanwhile, so nothing else starts first.
    Button1->setEnabled(false);
    QTimer::singleShot(0, this, [this, paths] { DecodeFiles(paths); });
}

bool TForm1::Idle() const {
    return Button1->isEnabled();
}

void TForm1::Button1Click() {
    if (!OpenDialog1->Execute())
        return;
    std::vector<std::string> paths;
    for (const QString& file : OpenDialog1->Files())
        paths.push_back(QFile::encodeName(file).toStdString());
    DecodeFiles(paths);
}

void TForm1::DecodeFiles(const std::vector<std::string>& paths) {
    if (paths.empty())
        return;
    Button1->setEnabled(false);
    ProgressBar1->setMaximum(static_cast<int>(paths.size()) - 1);
    std::vector<TCheck> damaged;
    TDecodeReports reports;
    reports.ShowName = [this](const std::string& name) { ShowSectionName(name); };
    reports.ClearName = [this] { ClearSectionName(); };
    reports.Checked = [&damaged](const TCheck& check) {
        if (!check.Problems.empty() || !check.Notes.empty())
            damaged.push_back(check);
    };
    reports.Pulse = [this] { Pulse(); };
    auto endRun = [this] {
        Button1->setEnabled(true);
        ProgressBar1->setValue(0);
        // Qt draws a range of 0..0 as a busy bar that keeps moving; an idle bar is still and empty.
        if (ProgressBar1->maximum() == 0)
            StopBusyBar(ProgressBar1);
    };
    try {
        TDecodeRun run(std::move(reports));
        for (std::size_t k = 0; k < paths.size(); ++k) {
            ProgressBar1->setValue(static_cast<int>(k));
            run.Decode(paths[k]);
        }
        run.Finish();
    } catch (const std::exception& error) {
        // Qt's own frames are built without exceptions, so the run's error stops here.
        endRun();
        Application->ShowException(error);
        ShowDamage(damaged);
        return;
    }
    endRun();
    ShowDamage(damaged);
}

void TForm1::ShowSectionName(const std::string& name) {
    const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    // Cut in the middle, so that the start and the extension stay in sight.
    Label1->setText(Label1->fontMetrics().elidedText(text, Qt::ElideMiddle, Label1->width()));
    // A tooltip takes markup whenever the text looks like it; this one is the name as it is.
    Label1->setToolTip(Qt::convertFromPlainText(text));
    QCoreApplication::processEvents();
}

void TForm1::ClearSectionName() {
    Label1->clear();
    Label1->setToolTip(QString());
}

void TForm1::Pulse() {
    QCoreApplication::processEvents();
}

void TForm1::ShowDamage(const std::vector<TCheck>& checks) {
    if (checks.empty())
        return;
    QStringList lines;
    for (std::size_t i = 0; i < checks.size() && i < DamageLines; ++i)
        lines << QString::fromStdString(DescribeCheck(checks[i]));
    if (checks.size() > DamageLines)
        lines << QString("and %1 more").arg(checks.size() - DamageLines);
    TMessageBox box(QMessageBox::Warning, QApplication::applicationName(), lines.join('\n'),
                    Application ? Application->MainForm.data() : this);
    box.exec();
}
