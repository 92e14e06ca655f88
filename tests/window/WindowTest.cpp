/*
 * Drives the program's main window the way a user and a desktop would, with clicks, keys, drops
 * and modal dialogs, and compares what it shows, writes and tells the desktop. A fresh TForm1 is
 * made before each test row and deleted after it, while the folder FDir, the process environment
 * and the session bus are shared by the whole suite. A modal dialog blocks the call that opens it,
 * so a test first arms a timer with the answer, then starts the run, and checks after the call
 * returns what the timers recorded. Further timers sample the label, the bar and the button while
 * a run handles events. The function main has to set the environment and start the private bus
 * before the application object exists, and QtTest then runs the slots in the order they are
 * declared.
 */
#include "decoding/report/Language.h"
#include "window/Application.h"
#include "window/ByteStrip.h"
#include "window/DamageBox.h"
#include "window/MessageBox.h"
#include "window/OpenDialog.h"
#include "window/Unit1.h"

#include "TestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMap>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QXmlStreamReader>

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

// Runs action on the next modal widget of type T once it has become the active window: only then
// does it take typed keys.
template <class T> void WhenModal(std::function<void(T*)> action) {
    // The timer belongs to the application, not to the caller, so the answer can be armed in a
    // function that returns before the dialog exists. ChooseFiles works this way: it returns at
    // once, and its answer is given later, inside the click that opens the dialog.
    auto* timer = new QTimer(qApp);
    // The count is held through a shared pointer because the lambda is not mutable: it could not
    // change an integer captured by value, and one captured by reference would be gone once this
    // function returns.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, action] {
        auto* widget = qobject_cast<T*>(QApplication::activeModalWidget());
        if (widget && QApplication::activeWindow() == widget) {
            // Stopped before action runs, because action may handle events itself: several tests
            // wait for a folder listing inside it. A timer still running would find the same
            // widget active again and start action a second time within the first.
            timer->stop();
            timer->deleteLater();
            action(widget);
        } else if (++*tries > 500) {
            // The 501st look without the widget gives up, about five seconds at 10 ms a look. The
            // test is told by a warning and then fails on what action did not record, instead of
            // being kept waiting by this timer.
            timer->stop();
            timer->deleteLater();
            qWarning("no modal %s appeared", T::staticMetaObject.className());
        }
    });
    timer->start(10);
}

// Types names into the dialog and confirms them, as a user would.
// Calls answer with each modal widget of type T as it becomes the active window, every 10 ms for
// as long as timer lives.
template <class T> void AnswerEach(QTimer& timer, std::function<void(T*)> answer) {
    // The match is made anew at each tick and answer stays armed, so an answer is expected to
    // close the widget it gets; one left open is answered again 10 ms later. With QWidget as T,
    // file dialogs, password dialogs and boxes all pass the cast, and answer tells them apart.
    // What answer captures by reference has to outlive the timer.
    QObject::connect(&timer, &QTimer::timeout, [answer = std::move(answer)] {
        auto* widget = qobject_cast<T*>(QApplication::activeModalWidget());
        if (widget && QApplication::activeWindow() == widget)
            answer(widget);
    });
    timer.start(10);
}

// Returns before anything is typed: the dialog is opened later by the caller's click. Exactly one
// dialog is answered, so a test that opens it twice arms it twice.
void ChooseFiles(const QString& directory, const QStringList& names) {
    WhenModal<TFileDialog>([directory, names](TFileDialog* dialog) {
        dialog->setDirectory(directory);
        // The name is the one Qt gives to the line edit of its own file dialog. A native dialog
        // would have no such child, so this relies on the dialog being Qt's own, which
        // dialogSettings checks.
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        QStringList quoted;
        for (const QString& name : names)
            quoted << '"' + name + '"';
        // One name is typed bare. Several are quoted and parted by spaces, which the dialog reads
        // as a list: a.txt and b.txt are typed as "a.txt" "b.txt". Names without a folder are read
        // in the directory set above.
        edit->setText(names.size() == 1 ? names.first() : quoted.join(' '));
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

// What a box said and how it looked, once it has been shown and closed with OK.
struct TBoxSeen {
    // Record adds one at each call while it overwrites the other fields. So 0 means that no box
    // came, and a struct used for two boxes would count 2 but hold the texts of the second.
    int Count = 0;
    QString Title, Text, Details;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    // Compared as a pointer: with Form1 while the window is open, or with null for a box that
    // comes after the window was closed.
    QWidget* Parent = nullptr;
    bool HasIcon = false;
    // The whole box with its frame, and the screen's room for windows.
    QSize Size;
    QRect Screen;
    // The text as shown: how many lines it takes, whether each fits the width, whether it scrolls.
    int Lines = 0;
    // Measured in two ways. For a box with a text view it is the width the laid-out document uses
    // against the view's width; for a damage box it is the room in a label's rows against the
    // length of its text.
    bool FitsWidth = false;
    bool Scrolls = false;
    int TextHeight = 0;
    // Whether the text lies within the box, clear of the icon and the buttons.
    bool TextPlaced = false;
    // A damage box's strips: the ranges each one draws and the name it is read out by; and the
    // words of its legend, in order.
    QList<std::vector<TByteRange>> Strips;
    QStringList StripNames, Legend;
    // Whether each strip lies right under its file's line, as wide as it, and tall enough to see;
    // whether each line is drawn.
    bool StripsPlaced = false;
    bool LinesDrawn = false;
};

// Whether shown lies within the box, clear of its icon and its buttons.
bool PlacedInBox(QMessageBox* box, const QWidget* shown) {
    // Geometry is given in the coordinates of a widget's parent, so the rectangles can be compared
    // as they are when the widget shown, the icon and the button box are all direct children of
    // the box.
    const QRect text = shown->geometry();
    bool placed = box->rect().contains(text);
    // These are the names Qt gives to the icon and the button box inside QMessageBox. When one of
    // them is not found the result is false, so a box built differently fails its test instead of
    // passing unmeasured.
    for (const char* name : {"qt_msgboxex_icon_label", "qt_msgbox_buttonbox"}) {
        auto* other = box->findChild<QWidget*>(name);
        placed = placed && other && !other->geometry().intersects(text);
    }
    return placed;
}

// Has to run while the box is still open: the geometry, the visible scroll bar and the number of
// laid-out lines describe a box on the screen. The first fields hold for any message box. The two
// branches after them look for the text view and for the damage box's parts, and a box with
// neither keeps the defaults there.
void Record(TBoxSeen& seen, QMessageBox* box) {
    ++seen.Count;
    seen.Title = box->windowTitle();
    seen.Text = box->text();
    seen.Details = box->detailedText();
    seen.Icon = box->icon();
    seen.Parent = box->parentWidget();
    seen.HasIcon = !box->windowIcon().isNull();
    seen.Size = box->frameGeometry().size();
    seen.Screen = box->screen()->availableGeometry();
    if (auto* view = box->findChild<QTextEdit*>("MessageText")) {
        // Counts lines as laid out, not as written: one paragraph broken into three rows adds 3.
        // The count starts from 0 here because the same struct may be recorded again.
        seen.Lines = 0;
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
            seen.Lines += block.layout()->lineCount();
        // The ideal width is what the text really takes after its lines are broken, so a single
        // word too long to break at the view's edge makes it larger than the view and the check
        // false.
        seen.FitsWidth = view->document()->idealWidth() <= view->viewport()->width();
        seen.Scrolls = view->verticalScrollBar()->isVisible();
        seen.TextHeight = view->height();
        seen.TextPlaced = PlacedInBox(box, view);
    }
    if (auto* damage = qobject_cast<TDamageBox*>(box)) {
        // In a damage box the lines and strips lie in a body widget of their own, which is
        // measured in place of the text view.
        seen.TextPlaced = PlacedInBox(box, box->findChild<QWidget*>("DamageBody"));
        // Each line in as many rows as its text needs at least, so none runs past the width.
        seen.Lines = 0;
        // Both start true and are then narrowed label by label, so that one bad label is enough to
        // make them false.
        seen.FitsWidth = seen.LinesDrawn = true;
        for (QLabel* line : box->findChild<QWidget*>("DamageList")->findChildren<QLabel*>()) {
            const QFontMetrics metrics(line->font());
            // Whole rows, by integer division: a label 45 pixels high with a line spacing of 15
            // has 3 rows. Three rows of 300 pixels give 900 pixels of room, so a text 1000 pixels
            // long cannot have been broken to fit. It is a lower bound, since a broken row may end
            // short of the edge.
            const int rows = line->height() / metrics.lineSpacing();
            seen.Lines += rows;
            seen.FitsWidth =
                seen.FitsWidth && rows * line->width() >= metrics.horizontalAdvance(line->text());
            // The label is drawn into a picture and searched for a pixel that differs from its top
            // left corner, which is taken as the background. The first such pixel ends both loops.
            // This catches a label that has the right text and size but shows nothing.
            const QImage drawn = line->grab().toImage();
            bool inked = false;
            for (int y = 0; y < drawn.height() && !inked; ++y)
                for (int x = 0; x < drawn.width() && !inked; ++x)
                    inked = drawn.pixel(x, y) != drawn.pixel(0, 0);
            seen.LinesDrawn = seen.LinesDrawn && inked;
        }
        seen.Strips.clear();
        seen.StripNames.clear();
        // A box without strips leaves this true, so a test that reads it also checks how many
        // strips there are or what they hold.
        seen.StripsPlaced = true;
        for (const TByteStrip* strip : damage->Strips()) {
            seen.Strips << strip->Ranges();
            seen.StripNames << strip->accessibleName();
            // A strip and its label are paired by text, since the strip's accessible name is the
            // same verdict as the label shows. Without a label of that text the pointer stays null
            // and the placement counts as wrong.
            const QLabel* line = nullptr;
            for (const QLabel* label : strip->parentWidget()->findChildren<QLabel*>())
                if (label->text() == strip->accessibleName())
                    line = label;
            // The bottom of a QRect is its top plus its height minus 1, so a strip right under its
            // line begins at bottom + 1. The test takes 1 to 7 pixels below the line: a label from
            // 10 to 24 allows a strip whose top is from 25 to 31.
            const QRect at = strip->geometry();
            seen.StripsPlaced = seen.StripsPlaced && line && strip->isVisible() &&
                                at.top() > line->geometry().bottom() &&
                                at.top() < line->geometry().bottom() + 8 &&
                                at.width() == line->width() && at.height() >= 12;
        }
        seen.Legend.clear();
        for (const QLabel* word : box->findChild<QWidget*>("DamageLegend")->findChildren<QLabel*>())
            seen.Legend << word->text();
    }
}

// Arms the answer for one box and returns. The box is recorded before the click, as closing it
// would hide it and change what its parts report. The struct is captured by reference and has to
// live until the box has come.
void CloseNextBox(TBoxSeen& seen) {
    WhenModal<QMessageBox>([&seen](QMessageBox* box) {
        Record(seen, box);
        box->button(QMessageBox::Ok)->click();
    });
}

// The window's state each time it handles events during a run.
struct TRunState {
    // The name of the output being written, or empty between two files and at the end of the run.
    QString Label;
    int Position, Maximum;
    // Looked up in FDir under the name that the label shows. With an empty label the path is the
    // folder itself, which exists; that is why the last state a run is expected to show is an
    // empty name with true here.
    bool OutputExists;
    // Lets the sampler drop a state equal to the one before it, and lets QCOMPARE compare whole
    // lists of states.
    bool operator==(const TRunState&) const = default;
};

// Counts the style's animation steps that reach a widget.
class TAnimationSteps : public QObject {
  public:
    // Watches from outside, so the bar needs no change for the test. The widget has to outlive
    // this object, whose destructor takes the filter off it again.
    explicit TAnimationSteps(QWidget* widget) : FWidget(widget) {
        widget->installEventFilter(this);
    }
    ~TAnimationSteps() override { FWidget->removeEventFilter(this); }
    int Count = 0;

  protected:
    // Returns false so that the widget still gets its events and behaves as it would unwatched.
    // StyleAnimationUpdate is the event with which Qt's styles ask a widget to draw the next frame
    // of an animation.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::StyleAnimationUpdate)
            ++Count;
        return false;
    }

  private:
    QWidget* FWidget;
};

// Whether a bar shows the same picture over a while and no animation keeps redrawing it.
bool BarIsStill(QProgressBar* bar) {
    // Two signs are needed. An animation may go on repainting a picture that looks the same, which
    // the count catches; a picture may also change without an animation, which the comparison
    // catches. The wait of 300 ms handles events, so an animation has the time to run.
    TAnimationSteps steps(bar);
    const QImage before = bar->grab().toImage();
    QTest::qWait(300);
    return steps.Count == 0 && bar->grab().toImage() == before;
}

// The text of a tooltip as Qt shows it: markup when it looks like markup, else plain.
QString AsShown(const QString& tip) {
    // Lets a test compare what the user reads and not how the tip is written: a name escaped for
    // markup comes back as the plain name, and a tip that does not look like markup comes back
    // unchanged.
    QTextDocument shown;
    if (Qt::mightBeRichText(tip))
        shown.setHtml(tip);
    else
        shown.setPlainText(tip);
    return shown.toPlainText();
}

// What a widget draws of itself on white.
QImage Drawn(QWidget* widget) {
    // Filled with white first, so that the pixels the widget leaves unpainted have a known value
    // and two pictures can be compared. The window background is left out because only
    // DrawChildren is passed.
    QImage image(widget->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    widget->render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// What the process writes to its standard error while action runs.
std::string StandardError(const std::function<void()>& action) {
    // Replaces descriptor 2 itself, so that text is caught whether it is written through the C
    // library, through C++ streams or by Qt.
    QTemporaryFile file;
    // Without a file action is not run at all; the text returned then differs from what a test
    // expects, which shows the reason in its failure message.
    if (!file.open())
        return "no file for the standard error";
    // What was buffered before belongs to the real standard error and has to leave before the
    // descriptor is replaced. The second flush, after action, does the reverse: it gets the caught
    // text into the file before descriptor 2 is put back.
    std::fflush(stderr);
    // A copy of the real descriptor, from which it is put back below. The copy is closed
    // afterwards, so repeated calls do not use up descriptors.
    const int saved = dup(2);
    dup2(file.handle(), 2);
    action();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    file.seek(0);
    return file.readAll().toStdString();
}

// The folders this process watches for changes, over all its inotify handles.
int WatchedFolders() {
    // Linux lists each open descriptor of the process under this folder, and an inotify
    // descriptor's entry has one line for each watch. A handle that watches two folders has two
    // such lines and adds 2. An entry that cannot be opened, as when its descriptor was closed
    // meanwhile, adds nothing.
    int watches = 0;
    const QDir fds("/proc/self/fdinfo");
    for (const QString& fd : fds.entryList(QDir::Files)) {
        QFile info(fds.filePath(fd));
        if (info.open(QIODevice::ReadOnly))
            watches += static_cast<int>(info.readAll().count("inotify wd:"));
    }
    return watches;
}

// Runs one row of the window tests in a process of its own, on an X server of 1280 x 800 with a
// window manager, at Qt's scale 2; "passed", or why not and what the process wrote.
QString OnSmallScreen(const QString& row) {
    // Starts three processes in order, server, window manager and test, and goes on to the next
    // only when the one before it works. The wording of the result matters to the caller: one that
    // begins with "no " means a tool is missing and the row is skipped, while any other text but
    // "passed" makes it fail.
    QProcess server, manager, test;
    // With -displayfd 1 the server picks a free display number itself and writes it to its
    // standard output, followed by a line feed. So no number has to be guessed that another server
    // may use.
    server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    if (!server.waitForStarted())
        return "no Xvfb";
    QByteArray display;
    // The number may come in pieces, so it is read until the line feed is there, waiting at most
    // 10 seconds for each piece. An output of "99" and a line feed becomes the display :99 below;
    // when nothing comes the text stays empty, which is reported further down.
    while (!display.contains('\n') && server.waitForReadyRead(10000))
        display += server.readAllStandardOutput();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", ':' + QString::fromLatin1(display.trimmed()));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("QT_SCALE_FACTOR", "2");
    // Tells the test program started below that it is the inner run. Without it the same row would
    // start a server and a process again, and so on without end.
    environment.insert("QUARLIN_SMALL_SCREEN", "1");
    QString result;
    // openbox runs the command once it manages windows.
    QTemporaryDir ready;
    // The file's appearance is the signal that the window manager is ready. A dialog opened
    // earlier might get no frame, and the frame is part of what the row measures.
    const QString started = ready.filePath("started");
    manager.setProcessEnvironment(environment);
    manager.start("openbox", {"--startup", "touch " + started});
    // The first thing that went wrong gives the result, and the steps after it are not tried. The
    // last wait lasts up to 10 seconds and handles events meanwhile.
    if (display.trimmed().isEmpty())
        result = "Xvfb gave no display";
    else if (!manager.waitForStarted())
        result = "no openbox";
    else if (!QTest::qWaitFor([&started] { return QFile::exists(started); }, 10000))
        result = "openbox did not start";
    if (result.isEmpty()) {
        // The child runs this same program with one argument of the form function:row, which is
        // how QtTest is asked for a single row of a table. Its error output is merged with the
        // standard one, so that a failure's text comes in the order it was written.
        test.setProcessEnvironment(environment);
        test.setProcessChannelMode(QProcess::MergedChannels);
        test.start(QCoreApplication::applicationFilePath(),
                   {QString(QTest::currentTestFunction()) + ':' + row});
        if (!test.waitForFinished(20000))
            result = "the test did not end";
        else if (test.exitStatus() != QProcess::NormalExit || test.exitCode() != 0)
            result = "failed:\n" + QString::fromLocal8Bit(test.readAll());
        else
            result = "passed";
    }
    // The programs that use the display are ended before the server that gives it. Each is asked
    // to end first and killed if it has not done so within 5 seconds.
    for (QProcess* process : {&test, &manager, &server})
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
        }
    return result;
}

// Where the header line of the first section at or after from ends in text: how far the run has
// read into it as that section's name shows.
std::size_t HeaderEnd(const std::string& text, std::size_t from = 0) {
    // The search for the line's end starts at the header and not at the text's start, so lines
    // before it do not count. With a header of 40 characters at position 100, the result is 100 +
    // 40 + 2 = 142. Only the =ybegin line is taken; a =ypart line after it is not. The text has to
    // hold a section at or after from.
    return text.find("\r\n", text.find("=ybegin", from)) + 2;
}

// Where the bar stands for read bytes of total.
int Share(std::size_t read, std::size_t total) {
    // Multiplied before it is divided, as the quotient alone would be 0 for all but the end: 59
    // bytes of 120 give 5900 / 120 = 49. The fraction is dropped, so 100 is reached only with the
    // last byte. The total must not be 0.
    return static_cast<int>(read * 100 / total);
}

// The box's button that asks for a repair, if it has one.
QAbstractButton* MendButton(QMessageBox* box) {
    // Found by the text as it is written in the program, so it works while no translation is in
    // use. Null is a proper answer: the tests take it to mean that no repair was offered.
    for (QAbstractButton* button : box->buttons())
        if (button->text() == "&Reparar")
            return button;
    return nullptr;
}

// The recovery set that par2 makes of data as the file name, in slices of 4000 bytes with
// recovery slices of its own, put in folder: whether par2 made it.
bool MakeRecoverySet(const QString& folder, const std::string& data, const QString& name,
                     int recovery) {
    // The set is made in a folder of its own, and just the .par2 files are copied out. So the
    // folder of the test gets the recovery files without the whole original, which would leave
    // nothing to repair.
    QTemporaryDir made;
    WriteFile(made.filePath(name).toStdString(), data);
    QProcess par2;
    par2.setWorkingDirectory(made.path());
    // The slice size and the number of recovery slices decide the figures the tests expect: 60000
    // bytes in slices of 4000 make 15 slices, and a lost part of 20000 bytes makes 5 of them
    // damaged. The set is named after the file without its extension, so movie.bin gives
    // movie.par2.
    par2.start("par2", {"create", "-q", "-q", "-s4000", QString("-c%1").arg(recovery), "-n1",
                        QFileInfo(name).completeBaseName() + ".par2", name});
    if (!par2.waitForFinished(30000) || par2.exitCode() != 0)
        return false;
    // QFile::copy does not overwrite, so a file of the same name already in the folder makes this
    // fail and the caller's check stop the test.
    for (const QString& file : QDir(made.path()).entryList({"*.par2"}, QDir::Files))
        if (!QFile::copy(made.filePath(file), folder + '/' + file))
            return false;
    return true;
}

// data posted under name in three parts, each a third (the last one the rest): the inputs of the
// parts given, stem.partK.ntx in folder.
std::vector<std::string> PostInParts(const QString& folder, const std::string& data,
                                     const QString& name, const QList<int>& parts,
                                     const QString& stem = "movie") {
    // Rounded up, so that three parts cover the data: 60000 bytes give (60000 + 2) / 3 = 20000,
    // and 10 bytes give 4, 4 and 2. The last part is shorter because substr stops at the end of
    // the data.
    const std::size_t third = (data.size() + 2) / 3;
    std::vector<std::string> inputs;
    for (const int k : parts) {
        const QString input = folder + QString("/%1.part%2.ntx").arg(stem).arg(k);
        // Part numbers count from 1 and offsets here from 0, while a yEnc part states its first
        // byte counted from 1. Part 3 of 60000 bytes begins at offset 40000 and is posted as
        // beginning at byte 40001. The size given in each section is that of the whole file, so a
        // missing part can be told.
        const std::size_t begin = (k - 1) * third;
        WriteFile(input.toStdString(), YEncodeSection(name.toStdString(), data.substr(begin, third),
                                                      static_cast<std::int64_t>(data.size()), k,
                                                      static_cast<std::int64_t>(begin) + 1));
        inputs.push_back(QFile::encodeName(input).toStdString());
    }
    return inputs;
}

// A post of data, 60000 bytes in three parts of 20000 under name, beside the recovery set of
// movie.bin that par2 makes of it: the inputs of the parts given, in folder. None when par2 fails.
std::vector<std::string> PostWithRecoverySet(const QString& folder, const std::string& data,
                                             const QString& name, const QList<int>& parts,
                                             int recovery) {
    // The set is made for movie.bin whatever name the post carries. A post under another name is
    // therefore one that its set can identify by content, which the rows about renaming need.
    if (!MakeRecoverySet(folder, data, "movie.bin", recovery))
        return {};
    return PostInParts(folder, data, name, parts);
}

// The bytes of the archive name that 7zz makes of files (each a name and its bytes), in the
// format its extension gives, its entries encrypted with password when one is given; "" when
// 7zz fails.
std::string Archive(const QString& name, const QList<std::pair<QString, std::string>>& files,
                    const QString& password = {}) {
    // The entries are written into a temporary folder, and 7zz runs inside it with bare names, so
    // the archive holds the files without folders before them.
    QTemporaryDir made;
    QStringList arguments{"a", "-bso0", "-bsp0"};
    // The password is joined to its switch without a space, which is how 7zz takes it.
    if (!password.isEmpty())
        arguments << "-p" + password;
    arguments << name;
    for (const auto& [file, bytes] : files) {
        WriteFile(made.filePath(file).toStdString(), bytes);
        arguments << file;
    }
    QProcess zip;
    zip.setWorkingDirectory(made.path());
    zip.start("7zz", arguments);
    // A start that failed, a crash, a run over 30 seconds and an error code all give the same
    // empty result. Callers that need an archive check for it before they go on.
    if (!zip.waitForFinished(30000) || zip.exitStatus() != QProcess::NormalExit ||
        zip.exitCode() != 0)
        return {};
    return ReadFile(made.filePath(name).toStdString());
}

// The bytes of a file posted whole under name in stem.ntx in folder, stem being name without its
// extension: its input.
std::string PostWhole(const QString& folder, const QString& name, const std::string& bytes,
                      const TPostStyle& style = {}) {
    // Only the last extension is taken off: movie.7z is posted in movie.ntx, and a name such as
    // x.7z.001 would be posted in x.7z.ntx. Two files that differ in nothing but the last
    // extension would share one input.
    const QString input = folder + '/' + QFileInfo(name).completeBaseName() + ".ntx";
    WriteFile(input.toStdString(), YEncodePost(name.toStdString(), bytes,
                                               static_cast<std::int64_t>(bytes.size()), style));
    // The input is returned as the bytes of its name on disk, the form that DecodeFiles takes.
    return QFile::encodeName(input).toStdString();
}

// An archive of content.bin (data) made by 7zz as name, encrypted with "secret", for which wrong
// is a wrong password by the archive's own check, as bsdtar reads it; "" when none could be made.
std::string EncryptedArchive(const QString& name, const std::string& data, const QString& wrong) {
    // The check is of a byte or two, so that one password in 256 passes it: the archive is made
    // anew until this one does not.
    for (int tries = 0; tries < 20; ++tries) {
        const std::string archive = Archive(name, {{"content.bin", data}}, "secret");
        QTemporaryDir made;
        WriteFile(made.filePath(name).toStdString(), archive);
        QProcess tar;
        // The content goes to the standard output, so the trial leaves no files. What counts is
        // whether bsdtar names the passphrase as the reason, not merely whether it failed.
        tar.start("bsdtar", {"-xOf", made.filePath(name), "--passphrase", wrong});
        if (archive.empty() || !tar.waitForFinished(30000))
            return {};
        if (tar.readAllStandardError().contains("Incorrect passphrase"))
            return archive;
    }
    return {};
}

// The box's buttons beside OK and the question's Yes and No, in order.
QStringList ActionsOf(QMessageBox* box) {
    // Qt gives the OK button the same role as the buttons added for a repair or an extraction, so
    // it is left out by comparing the pointer. Yes and No have roles of their own and do not pass
    // the first condition.
    QStringList actions;
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QMessageBox::AcceptRole &&
            button != box->button(QMessageBox::Ok))
            actions << button->text();
    return actions;
}

// The button of that text in the box.
QAbstractButton* ButtonOf(QMessageBox* box, const QString& text) {
    // The text is compared with its accelerator mark, so the button is asked for as "&Extreure"
    // and not as "Extreure". Null when the box has no such button.
    for (QAbstractButton* button : box->buttons())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Whether the pattern, with * for any text on one line, matches all of text.
bool Matches(const QString& pattern, const QString& text) {
    // Escaping the whole pattern first keeps points and brackets literal and turns each star into
    // a backslash and a star, which is then replaced by a run of characters without a line feed.
    // So "bytes * of * are missing" matches "bytes 20,001–40,000 of 60,000 are missing" but
    // nothing over two lines. An empty pattern matches just an empty text.
    QString expression = QRegularExpression::escape(pattern);
    expression.replace("\\*", "[^\n]*");
    return QRegularExpression(QRegularExpression::anchoredPattern(expression))
        .match(text)
        .hasMatch();
}

} // namespace

namespace QTest {
// Has to be a specialisation in QtTest's own namespace, where QCOMPARE looks for it when a
// comparison fails. The text is allocated with qstrdup because QtTest frees what it gets with
// delete[].
template <> char* toString(const std::vector<TByteRange>& ranges) {
    QStringList shown;
    for (const TByteRange& range : ranges)
        shown << QString("%1-%2 %3")
                     .arg(range.Start)
                     .arg(range.End)
                     .arg(QString::fromStdString(StateWord(range.State)));
    return qstrdup(('{' + shown.join(", ") + '}').toUtf8());
}
// A state in a failure message reads as {'one.bin' 40/100 new}: the label, the bar and its
// maximum, and whether the output was there.
template <> char* toString(const TRunState& state) {
    return qstrdup(QString("{'%1' %2/%3 %4}")
                       .arg(state.Label)
                       .arg(state.Position)
                       .arg(state.Maximum)
                       .arg(state.OutputExists ? "exists" : "new")
                       .toUtf8());
}
} // namespace QTest

// The desktop's notification service as the test's own session bus sees it: it records what it
// is sent, and can say that the user chose an action.
class TNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

  public:
    // What the tests compare of a notification; the icon, the text body, the hints and the time to
    // show it are not kept.
    struct TSent {
        QString App, Summary;
        QStringList Actions;
    };
    // Cleared by a test before its run. The identifier given to a notification follows from this
    // list's length, so after clearing the next one is number 1 again.
    QList<TSent> Sent;

    // Gives the connection that main opened under this name, on which the service is registered.
    // It is apart from the session bus connection that the window uses, so the two talk over the
    // bus as separate programs do.
    static QDBusConnection Bus() { return QDBusConnection(QStringLiteral("service")); }
    // Waits until whatever the window sent has come: a notification of the test's own, sent after
    // it on the window's connection, comes after it. Whether it came.
    bool HeardTheWindow() {
        // Messages from one connection to one receiver keep their order on the bus. Once this call
        // has arrived, a notification the window sent before it must have arrived too, so a test
        // can also conclude that the window sent none, without a guess at how long to wait.
        QDBusMessage call = QDBusMessage::createMethodCall(
            "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
            "org.freedesktop.Notifications", "Notify");
        // The arguments follow the desktop's Notify method: program, identifier to replace, icon,
        // summary, body, actions, hints and time. The types matter as much as the values, since a
        // plain 0 would be sent as a signed number and not fit the method's second argument.
        call << QString("test") << uint(0) << QString() << QString("heard") << QString()
             << QStringList() << QVariantMap() << 0;
        // Sent without waiting for the reply. The service answers in this same thread, so a
        // blocking call would keep the event loop from the very work it waits for; the wait below
        // handles events instead.
        QDBusConnection::sessionBus().asyncCall(call);
        if (!QTest::qWaitFor([this] { return !Sent.isEmpty() && Sent.last().App == "test"; }))
            return false;
        // Takes the test's own message away again, so that what is left in the list, and its
        // length, is the window's alone.
        Sent.removeLast();
        return true;
    }
    // Acts as the desktop when the user clicks a notification's button: it sends a signal with the
    // notification's identifier and the action's key, which the listeners on the bus get when they
    // next handle events.
    void Choose(uint id, const QString& action) {
        QDBusMessage signal = QDBusMessage::createSignal(
            "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked");
        signal << id << action;
        Bus().send(signal);
    }

  public slots:
    // Called over the bus: main exports the slots marked scriptable, and D-Bus finds this one by
    // its name and argument types. A change of either would make the window's calls fail.
    Q_SCRIPTABLE uint Notify(const QString& app, uint, const QString&, const QString& summary,
                             const QString&, const QStringList& actions, const QVariantMap&, int) {
        Sent << TSent{app, summary, actions};
        // The length after adding is the identifier, so the first notification of a cleared list
        // is 1. The tests rely on this when they choose an action of notification 1.
        return static_cast<uint>(Sent.size());
    }
};

// The actions that the service says were chosen, as the window's connection hears them.
class TActionsHeard : public QObject {
    Q_OBJECT

  public:
    // Filled in the order the signals come, which lets a test wait for a later action and know
    // that an earlier one has been handed on.
    QStringList Actions;
  public slots:
    void Heard(uint, const QString& action) { Actions << action; }
};

// Where QDesktopServices would open a folder.
class TOpened : public QObject {
    Q_OBJECT

  public:
    // Filled through setUrlHandler, which calls the slot below by its name instead of starting a
    // file manager. The handler has to be unset before this object goes.
    QList<QUrl> Urls;
  public slots:
    void Open(const QUrl& url) { Urls << url; }
};

// The session bus of the test's own, or none where dbus-daemon is missing.
TNotifications* Notifications = nullptr;

// QtTest takes the private slots as tests and a slot whose name ends in _data as the table for the
// test of the same name. It calls init before and cleanup after each row, not only each test. One
// object serves the whole suite, so its folder keeps the files of earlier rows; tests that need an
// output to be new use other names or remove it first.
class TWindowTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir FDir;
    // Names may hold a folder, as in sub/first.txt. An empty name gives the folder with a slash at
    // its end, which exists; OutputExists and the rows with an empty folder depend on that.
    QString Path(const QString& name) const { return FDir.path() + '/' + name; }
    void Write(const QString& name, const std::string& text) {
        WriteFile(Path(name).toStdString(), text);
    }
    std::string Read(const QString& name) { return ReadFile(Path(name).toStdString()); }

    // Samples the window whenever the run lets it handle events, until stopped.
    QList<TRunState> FStates;
    // Null while nothing is sampled, so that cleanup can stop the sampling without knowing whether
    // a test began it.
    QTimer* FSampler = nullptr;
    // Called before the click that starts the run. The timer's interval of 0 makes it fire
    // whenever the event loop has nothing else to do, so the states seen are those in which the
    // run handed control to the window.
    void StartSampling() {
        FStates.clear();
        FSampler = new QTimer(this);
        connect(FSampler, &QTimer::timeout, this, [this] {
            // The button is off for as long as a run lasts, which is the sign used throughout
            // these tests. Ticks before and after the run, with the button on, leave no state.
            if (Form1->Button1->isEnabled())
                return;                     // not running
            Form1->ProgressBar1->repaint(); // as the screen would draw it meanwhile
            // The output is looked for in FDir. A test whose files lie in another folder can use
            // the labels of the states but not this flag.
            const TRunState state{Form1->Label1->text(), Form1->ProgressBar1->value(),
                                  Form1->ProgressBar1->maximum(),
                                  QFile::exists(Path(Form1->Label1->text()))};
            // Equal states that follow each other are kept once, so the list depends on what
            // changed and not on how often the timer happened to fire. A state that comes back
            // later is kept again.
            if (FStates.isEmpty() || !(FStates.last() == state))
                FStates << state;
        });
        FSampler->start(0);
    }
    // The pointer is cleared as the timer is deleted, so a second call deletes null and does
    // nothing. Cleanup makes that second call after each test that stopped the sampling itself.
    void StopSampling() { delete std::exchange(FSampler, nullptr); }

    // The file dialog opens inside this click, and the run follows inside it too. An answer to the
    // dialog has to be armed before, or the call would wait for one.
    void ClickButton() { QTest::mouseClick(Form1->Button1, Qt::LeftButton); }

    // The call that starts a run returns once the run is over and its boxes have been shown; what
    // it left to the event loop is handled here, where a box that must not come would show.
    static void HandlePosted() { QCoreApplication::processEvents(); }

    // Closes every box as it comes, recording each, until the test ends.
    QList<TBoxSeen> FBoxes;
    // Runs until cleanup and takes whatever message box becomes active, so it would take a box
    // meant for CloseNextBox too. A test that needs that one afterwards deletes this timer first.
    QTimer* FBoxCloser = nullptr;
    void CloseEveryBox() {
        FBoxes.clear();
        FBoxCloser = new QTimer(this);
        connect(FBoxCloser, &QTimer::timeout, this, [this] {
            // The cast gives null for the file dialog, which is left to the answer armed for it.
            // So closing boxes and choosing files can be armed together.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && QApplication::activeWindow() == box) {
                // The entry is added first and filled in place, one for each box, so the length of
                // the list is the number of boxes. The box is expected to have an OK button.
                FBoxes << TBoxSeen();
                Record(FBoxes.last(), box);
                box->button(QMessageBox::Ok)->click();
            }
        });
        FBoxCloser->start(10);
    }

    // Drags data onto the window and drops it there, as a file manager would; whether the window
    // took the drag and the drop, and as what.
    struct TDropSeen {
        // The defaults are those of a window that refuses: nothing taken and no action. A test in
        // which the drop did not happen at all reads the same as one refused.
        bool Entered = false, Dropped = false;
        Qt::DropAction Action = Qt::IgnoreAction;
        // Whether the window was busy as the drop ended, before it handled any other event.
        bool BusyAfter = false;
    };
    // Events are sent and not posted, so the window has handled both when this returns, and the
    // data on the stack lives long enough for them.
    TDropSeen Drop(const QList<QUrl>& urls, Qt::DropActions actions = Qt::CopyAction,
                   Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = Form1->rect().center();
        TDropSeen seen;
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(Form1, &enter);
        seen.Entered = enter.isAccepted();
        // Sent even when the entering drag was refused, which a desktop would not do. The test can
        // so see that the window refuses the drop by itself and not just because none comes.
        QDropEvent drop(at, actions, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(Form1, &drop);
        seen.Dropped = drop.isAccepted();
        seen.Action = drop.dropAction();
        // Read before control returns to the event loop. The run itself starts later from that
        // loop, so this tells whether the window closed itself to other work at once.
        seen.BusyAfter = !Form1->Button1->isEnabled();
        return seen;
    }

    // The window whenever a long job lets it handle events while Label1 says label: whether that
    // was seen, whether the window was ever idle then, and how far the bar went.
    struct TBusySeen {
        // Idle stays true once the button was seen on during the job, however short that moment
        // was.
        bool Seen = false, Idle = false;
        int Bar = 0;
    };
    // The timer fires when the event loop is otherwise free, so Seen stays false if the job never
    // lets the window handle events. The struct is captured by reference and has to outlive the
    // timer; the tests declare it first for that reason.
    void WatchBusy(QTimer& timer, const QString& label, TBusySeen& seen) {
        connect(&timer, &QTimer::timeout, this, [label, &seen] {
            if (Form1->Label1->text() == label) {
                seen.Seen = true;
                seen.Idle = seen.Idle || Form1->Button1->isEnabled();
                // The highest value is kept, since the bar is set back to 0 at the end and the
                // last value would say nothing.
                seen.Bar = std::max(seen.Bar, Form1->ProgressBar1->value());
            }
        });
        timer.start(0);
    }

    // How the boxes and questions at a run's end are answered, and what they were.
    struct TAnswers {
        // The buttons to click, in turn, in the boxes that offer them; OK where a box does not.
        QStringList Actions;
        // The question whether to extract: Yes or No, and its checkbox.
        bool Extract = true;
        // Clicked into the question's checkbox before the answer, whether the answer is Yes or No.
        bool Remove = false;
        // The passwords given, in turn; "" cancels.
        QStringList Passwords;
        // The question whether to stop: Yes or No.
        bool Stop = true;
    };
    struct TEndSeen {
        // Every box but the questions, with its buttons beside OK.
        QList<TBoxSeen> Boxes;
        // Runs beside Boxes: the entry at an index holds the buttons of the box at that index.
        QList<QStringList> Offered;
        // The question whether to extract, as it came.
        int Questions = 0;
        QString Question, QuestionTitle, CheckText;
        bool CheckedAtFirst = false;
        QMessageBox::Icon QuestionIcon = QMessageBox::NoIcon;
        bool YesAndNo = false;
        // The password dialogs' labels and titles, and whether each hid what is typed.
        QStringList PasswordLabels, PasswordTitles;
        // True also when no password dialog came, so a test that checks it checks the labels as
        // well.
        bool Hidden = true;
        // The questions whether to stop, and what the window showed as each came.
        QStringList StopQuestions;
        // Starts true and stays so when no question came; the list of stop questions shows whether
        // one did.
        bool StopDuringExtraction = true;
    };
    // Tells the modal widgets apart by what they hold, and the order of the tests matters. A
    // password dialog comes first, then a box with a checkbox, which is the question whether to
    // extract, then another box with Yes, which is the question whether to stop, and the rest are
    // boxes with OK. The question whether to extract has a Yes too, so the checkbox has to be
    // looked for before it.
    void AnswerTheEnd(QTimer& timer, TEndSeen& seen, const TAnswers& answers) {
        // The lists are used up as the boxes come, through shared pointers because the lambda is
        // not mutable. The answers are copied, so a caller may pass a temporary; what was seen
        // goes out through a reference and has to outlive the timer.
        auto actions = std::make_shared<QStringList>(answers.Actions);
        auto passwords = std::make_shared<QStringList>(answers.Passwords);
        AnswerEach<QWidget>(timer, [&seen, answers, actions, passwords](QWidget* shown) {
            if (auto* dialog = qobject_cast<QInputDialog*>(shown)) {
                seen.PasswordLabels << dialog->labelText();
                seen.PasswordTitles << dialog->windowTitle();
                seen.Hidden = seen.Hidden && dialog->textEchoMode() == QLineEdit::Password;
                // When the passwords have run out the answer is the same as for an empty one: the
                // dialog is cancelled. A dialog more than the test expected therefore ends and
                // shows in the list of labels, instead of holding up the suite.
                const QString password = passwords->isEmpty() ? QString() : passwords->takeFirst();
                if (password.isEmpty()) {
                    dialog->reject();
                    return;
                }
                QTest::keyClicks(dialog->findChild<QLineEdit*>(), password);
                QTest::keyClick(dialog->findChild<QLineEdit*>(), Qt::Key_Return);
                return;
            }
            auto* box = qobject_cast<QMessageBox*>(shown);
            if (!box)
                return;
            if (box->checkBox()) {
                ++seen.Questions;
                seen.Question = box->text();
                seen.QuestionTitle = box->windowTitle();
                seen.QuestionIcon = box->icon();
                seen.CheckText = box->checkBox()->text();
                seen.CheckedAtFirst = box->checkBox()->isChecked();
                seen.YesAndNo = box->standardButtons() == (QMessageBox::Yes | QMessageBox::No);
                box->checkBox()->setChecked(answers.Remove);
                box->button(answers.Extract ? QMessageBox::Yes : QMessageBox::No)->click();
            } else if (box->button(QMessageBox::Yes)) {
                seen.StopQuestions << box->text();
                // Checked as the question comes, before it is answered: the window has to say that
                // it is extracting and has to be closed to other work.
                seen.StopDuringExtraction = seen.StopDuringExtraction &&
                                            Form1->Label1->text() == "Extreure" &&
                                            !Form1->Button1->isEnabled();
                box->button(answers.Stop ? QMessageBox::Yes : QMessageBox::No)->click();
            } else {
                seen.Boxes << TBoxSeen();
                Record(seen.Boxes.last(), box);
                // The buttons are read before one is clicked. The next action is taken from the
                // list only when this box offers it; otherwise it is kept for a later box and OK
                // is clicked. With Reparar and Extreure given, the damage box takes the first, the
                // box after the repair the second, and the closing box gets OK.
                const QStringList offered = ActionsOf(box);
                seen.Offered << offered;
                QAbstractButton* chosen = !actions->isEmpty() && offered.contains(actions->first())
                                              ? ButtonOf(box, actions->takeFirst())
                                              : box->button(QMessageBox::Ok);
                chosen->click();
            }
        });
    }

    // Whether 7zz, par2 and bsdtar are there to make the archives and sets of a test.
    static bool ArchiveTools() {
        // The three are needed together by most callers, so one missing tool skips the test rather
        // than failing it in the middle.
        for (const char* tool : {"7zz", "par2", "bsdtar"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                return false;
        return true;
    }

  private slots:
    // Key events and the answering timers depend on an active window, so the test waits for it.
    // When the wait fails QtTest does not run the test row and goes on to cleanup.
    void init() {
        Form1 = new TForm1;
        Form1->show();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
    }

    // Also runs after a test that failed half-way, so it cannot assume that a timer was stopped.
    // The timers go before the window because their functions read its button, label and bar.
    void cleanup() {
        StopSampling();
        delete std::exchange(FBoxCloser, nullptr);
        delete std::exchange(Form1, nullptr);
    }

    void windowSettings() {
        QCOMPARE(Form1->windowTitle(), QString("Quarlin v0.3"));
        QCOMPARE(QApplication::applicationName(), QString("Quarlin"));
        QCOMPARE(Form1->size(), QSize(171, 111));
        // Equal minimum and maximum sizes are what makes the window fixed, and the fixed places of
        // its parts depend on that.
        QCOMPARE(Form1->minimumSize(), Form1->maximumSize());
        QVERIFY(Form1->windowFlags().testFlag(Qt::Tool));
        QVERIFY(Form1->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!Form1->windowFlags().testFlag(Qt::WindowMinMaxButtonsHint));
        // Qt sets this attribute by itself for ordinary windows but not for tool windows. Without
        // it the program would go on running after its one window was closed.
        QVERIFY(Form1->testAttribute(Qt::WA_QuitOnClose));
        QCOMPARE(Form1->palette().color(QPalette::Window),
                 Form1->palette().color(QPalette::Button));
        QCOMPARE(Form1->font().family(), QString("MS Sans Serif"));
        QCOMPARE(Form1->font().pixelSize(), 11);
        QVERIFY(!Form1->windowIcon().isNull());
        // Centred on the screen when first shown.
        const QPoint offset =
            Form1->frameGeometry().center() - Form1->screen()->availableGeometry().center();
        // One pixel of difference is allowed because the centre of a rectangle is rounded to a
        // whole pixel, for the window and for the screen each.
        QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
                 qPrintable(QString("%1,%2 off centre").arg(offset.x()).arg(offset.y())));
    }

    void components_data() {
        // One row for each part of the window, found by its object name. The bounds lie within the
        // window's fixed 171 x 111 pixels: Button1, for one, spans 137 pixels from 15 and ends
        // before 152.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("bold");
        QTest::newRow("Label1") << "Label1" << QRect(10, 39, 150, 10) << "Small Fonts" << 9
                                << false;
        QTest::newRow("Label2") << "Label2" << QRect(32, 72, 107, 13) << "MS Sans Serif" << 11
                                << false;
        QTest::newRow("Label3") << "Label3" << QRect(37, 88, 97, 13) << "MS Sans Serif" << 11
                                << false;
        QTest::newRow("Button1") << "Button1" << QRect(15, 8, 137, 25) << "MS Sans Serif" << 11
                                 << true;
        QTest::newRow("ProgressBar1")
            << "ProgressBar1" << QRect(8, 56, 153, 9) << "MS Sans Serif" << 11 << false;
    }

    void components() {
        QFETCH(QString, name);
        QFETCH(QRect, bounds);
        QFETCH(QString, family);
        QFETCH(int, pixels);
        QFETCH(bool, bold);
        auto* widget = Form1->findChild<QWidget*>(name);
        QVERIFY(widget);
        QCOMPARE(widget->geometry(), bounds);
        QCOMPARE(widget->font().family(), family);
        QCOMPARE(widget->font().pixelSize(), pixels);
        QCOMPARE(widget->font().bold(), bold);
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            // Every text fits its fixed box.
            const QSize needed = label->fontMetrics().size(0, label->text());
            // Just the width is checked: the label shows one line, and a text too wide would be
            // cut at the sides, as the window cannot be made larger.
            QVERIFY2(needed.width() <= bounds.width(), qPrintable(label->text()));
        }
    }

    void componentTextsAndStates() {
        QCOMPARE(Form1->Label1->text(), QString());
        QCOMPARE(Form1->Label1->alignment(), Qt::AlignCenter);
        QCOMPARE(Form1->Label2->palette().color(QPalette::WindowText), QColor(128, 128, 128));
        QCOMPARE(Form1->Label3->palette().color(QPalette::WindowText), QColor(128, 128, 128));
        QVERIFY(!Form1->Label2->text().isEmpty());
        QVERIFY(!Form1->Label3->text().isEmpty());
        QCOMPARE(Form1->Button1->text(), QString("&Decodificar fitxer(s)"));
        QVERIFY(Form1->Button1->isEnabled());
        QCOMPARE(Form1->ProgressBar1->minimum(), 0);
        QCOMPARE(Form1->ProgressBar1->maximum(), 100);
        QCOMPARE(Form1->ProgressBar1->value(), 0);
        // The chain gives the order in which Tab goes through the window's parts, so Button1 is
        // followed by the bar, and the next check sees that the focus starts at the button.
        QCOMPARE(Form1->Button1->nextInFocusChain(), Form1->ProgressBar1);
        QCOMPARE(QApplication::focusWidget(), Form1->Button1);
    }

    void theWindowSpeaksItsLanguage_data() {
        // The locale is the system's, given apart from the language. English on a German system
        // groups 12345678 as 12,345,678, so the language's own habit wins there, while Spanish
        // with a Mexican locale keeps the grouping of Mexico because that locale is one of the
        // language.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("locale");
        // The button, the two labels, the dialog's two file types and its read-only box.
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("grouped");
        const QStringList catalan{
            "&Decodificar fitxer(s)", "Decodificador yEnc",
            "Fitxers .txt i .ntx",    "Fitxers de text (*.txt, *.ntx) (*.txt *.ntx)",
            "Tots els fitxers (*)",   "Obre com a només lectura"};
        const QStringList english{"&Decode file(s)",     "yEnc decoder",
                                  ".txt and .ntx files", "Text files (*.txt, *.ntx) (*.txt *.ntx)",
                                  "All files (*)",       "Open read-only"};
        const QStringList spanish{
            "&Decodificar archivo(s)", "Decodificador yEnc",
            "Archivos .txt y .ntx",    "Archivos de texto (*.txt, *.ntx) (*.txt *.ntx)",
            "Todos los archivos (*)",  "Abrir como solo lectura"};
        // No translator: the texts as they are written, Qt's own in English, the locale's digits.
        QTest::newRow("as written") << ""
                                    << "de_DE" << catalan << "&Open"
                                    << "12.345.678";
        QTest::newRow("ca") << "ca"
                            << "de_DE" << catalan << "&Obre"
                            << "12.345.678";
        QTest::newRow("en") << "en"
                            << "de_DE" << english << "&Open"
                            << "12,345,678";
        QTest::newRow("es") << "es"
                            << "de_DE" << spanish << "&Abrir"
                            << "12.345.678";
        // A locale of the language keeps its own grouping.
        QTest::newRow("es in Mexico") << "es"
                                      << "es_MX" << spanish << "&Abrir"
                                      << "12,345,678";
    }

    void theWindowSpeaksItsLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, locale);
        QFETCH(QStringList, words);
        QFETCH(QString, open);
        QFETCH(QString, grouped);
        // The language belongs to the application and not to the window, so it would stay for the
        // tests after this one. The guard puts it back on each way out, including a failed check,
        // which returns from the function at once.
        const auto asWritten = qScopeGuard([] { Application->UseLanguage(""); });
        // The window made by init goes first. A new one is made after the language is set, so that
        // what is checked below is how a window starts in that language; cleanup deletes this
        // second window.
        delete std::exchange(Form1, nullptr);
        Application->UseLanguage(language.toStdString(), QLocale(locale));
        Form1 = new TForm1;
        Form1->show();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        QCOMPARE(Form1->Button1->text(), words[0]);
        QCOMPARE(Form1->Label2->text(), words[1]);
        QCOMPARE(Form1->Label3->text(), words[2]);
        // The window cannot grow: every text fits its fixed place.
        for (QLabel* label : {Form1->Label2, Form1->Label3})
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                     qPrintable(label->text()));
        QVERIFY2(Form1->Button1->sizeHint().width() <= Form1->Button1->width(),
                 qPrintable(QString::number(Form1->Button1->sizeHint().width())));
        // Reads the default locale as UseLanguage left it, which is what formats the counts of
        // bytes in the boxes.
        QCOMPARE(QLocale().toString(12345678), grouped);
        QStringList shownFilters;
        QString shownReadOnly, shownOpen;
        // The texts are copied out while the dialog is open and checked after it has closed: a
        // check failing inside the answer would leave the dialog open and the click waiting.
        WhenModal<TFileDialog>([&](TFileDialog* dialog) {
            shownFilters = dialog->nameFilters();
            shownReadOnly = dialog->ReadOnlyBox()->text();
            // Without a button box the text stays empty and the comparison at the end fails, so a
            // dialog built differently is noticed.
            if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
                shownOpen = buttons->button(QDialogButtonBox::Open)->text();
            dialog->reject();
        });
        ClickButton();
        // The list of words holds the button at 0, the labels at 1 and 2, the two file types at 3
        // and 4, and the read-only box at 5.
        QCOMPARE(shownFilters, words.mid(3, 2));
        QCOMPARE(shownReadOnly, words[5]);
        // Qt's own words come from Qt's translations.
        QCOMPARE(shownOpen, open);
    }

    void everyShippedLanguageIsBuiltInAndKeepsWhatItsTextsHold_data() {
        // The rows come from the program's own list of languages. A language added there is
        // checked here without a change, and needs both its compiled resource and its source file.
        QTest::addColumn<QString>("language");
        for (const char* language : ShippedLanguages)
            QTest::newRow(language) << QString(language);
    }

    void everyShippedLanguageIsBuiltInAndKeepsWhatItsTextsHold() {
        QFETCH(QString, language);
        QVERIFY(QFile::exists(":/i18n/quarlin_" + language + ".qm"));
        QFile file(QUARLIN_TRANSLATIONS_DIR "/quarlin_" + language + ".ts");
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A translation keeps its text's placeholders, in any order, and its accelerator.
        const auto kept = [](const QString& text) {
            // Gives the marks of a text in one order, so texts can be compared that place them
            // differently: "%2 of %1" and "%1 de %2" both give "%1 %2". A doubled ampersand is a
            // literal one and is removed before the search, so only a real accelerator adds the
            // final mark. Its letter is not compared.
            QStringList marks;
            for (const QRegularExpressionMatch& mark :
                 QRegularExpression("%[1-9]").globalMatch(text))
                marks << mark.captured();
            marks.sort();
            return marks.join(' ') + (QString(text).remove("&&").contains('&') ? " &" : "");
        };
        QXmlStreamReader xml(&file);
        QString source;
        int translations = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"source") {
                // A translation source file puts a message's source before its translation, so the
                // text kept here is the one that the next translation belongs to.
                source = xml.readElementText();
            } else if (xml.name() == u"translation") {
                ++translations;
                // By default this call raises an error when the element holds further elements,
                // which the check after the loop then reports.
                const QString translation = xml.readElementText();
                QVERIFY2(kept(translation) == kept(source),
                         qPrintable(source + " -> " + translation));
            }
        }
        // A reader that meets an error also ends the loop, so a broken file would otherwise look
        // like one that was read to its end.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // Guards against a file without messages, in which the loop compares nothing and would
        // pass.
        QVERIFY(translations > 0);
    }

    void theBoxesSpeakTheLanguageWithOneAcceleratorEach_data() {
        // The texts of the box are built from the same facts in each row; only the language
        // differs. First is the verdict on the file, and detail is the line of its last part.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("repair");
        QTest::addColumn<QString>("extract");
        QTest::addColumn<QString>("ok");
        QTest::newRow("as written")
            << ""
            << "joystick.jpg: 21 of 21 parts damaged"
            << "joystick.jpg, part 21: CRC-32 is 1a2b3c4d, the trailer says aca76043"
            << "&Reparar"
            << "&Extreure"
            << "OK";
        QTest::newRow("ca")
            << "ca"
            << "joystick.jpg: 21 de 21 parts danyades"
            << "joystick.jpg, part 21: el CRC-32 és 1a2b3c4d, la línia final diu aca76043"
            << "&Reparar"
            << "&Extreure"
            << "D'acord";
        QTest::newRow("en")
            << "en"
            << "joystick.jpg: 21 of 21 parts damaged"
            << "joystick.jpg, part 21: CRC-32 is 1a2b3c4d, the trailer says aca76043"
            << "&Repair"
            << "&Extract"
            << "OK";
        QTest::newRow("es")
            << "es"
            << "joystick.jpg: 21 de 21 partes dañadas"
            << "joystick.jpg, parte 21: el CRC-32 es 1a2b3c4d, la línea final dice aca76043"
            << "&Reparar"
            << "E&xtraer"
            << "Aceptar";
    }

    void theBoxesSpeakTheLanguageWithOneAcceleratorEach() {
        QFETCH(QString, language);
        QFETCH(QString, first);
        QFETCH(QString, detail);
        QFETCH(QString, repair);
        QFETCH(QString, extract);
        QFETCH(QString, ok);
        const auto asWritten = qScopeGuard([] { Application->UseLanguage(""); });
        Application->UseLanguage(language.toStdString(), QLocale("de_DE"));
        // The reports are made by hand and handed straight to the window, without a run.
        // Twenty-one damaged parts of one file give one verdict and twenty-one lines of detail.
        std::vector<TCheck> checks;
        for (int part = 1; part <= 21; ++part)
            checks.push_back(
                {"joystick.jpg",
                 part,
                 false,
                 {{.Kind = TFact::CrcMismatch, .Found = 0x1a2b3c4d, .Expected = 0xaca76043}}});
        // The two flags make the box offer both of its actions, so it has three buttons with OK,
        // the largest set in which accelerators could clash.
        TRecoveryReport recovery;
        recovery.CanRepair = true;
        TUnpackReport archives;
        archives.CanUnpack = true;
        QString text, details;
        QStringList texts;
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            text = box->text();
            details = box->detailedText();
            // OK is what gets clicked when no button has the expected text. The box then still
            // closes, and the wrong choice returned fails the check below.
            QAbstractButton* chosen = box->button(QMessageBox::Ok);
            for (QAbstractButton* button : box->buttons()) {
                texts << button->text();
                if (button->text() == extract)
                    chosen = button;
            }
            chosen->click();
        });
        // The button chosen is told apart from the others whatever its words.
        QCOMPARE(Form1->ShowDamage(checks, {}, &recovery, &archives), TRunChoice::Unpack);
        // The file's verdict first, and every section's line, whole, under the details.
        QCOMPARE(text.split('\n').first(), first);
        QVERIFY2(details.split('\n').contains(detail), qPrintable(details));
        // All the texts are joined in the message, so a missing word can be compared with what the
        // box did show.
        QVERIFY2(texts.contains(repair) && texts.contains(extract) && texts.contains(ok),
                 qPrintable(texts.join(", ")));
        // No two buttons answer to the same Alt key.
        QString keys;
        // Collects the letter after each ampersand in lower case: "&Reparar" and "E&xtraer" give
        // "rx", and "Aceptar" gives none. A letter found twice would make Alt with that key move
        // between two buttons instead of pressing one.
        for (const QString& button : texts)
            if (const qsizetype mark = button.indexOf('&'); mark >= 0)
                keys += button.at(mark + 1).toLower();
        for (const QChar key : keys)
            QVERIFY2(keys.count(key) == 1, qPrintable(texts.join(", ")));
    }

    void dialogSettings() {
        int opened = 0;
        // The checks are in a function of their own because a failed QCOMPARE returns from the
        // function it stands in. The caller still goes on to close the dialog, which would
        // otherwise stay open with the click waiting on it.
        auto check = [&opened](TFileDialog* dialog) {
            ++opened;
            QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
            QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
            QVERIFY(dialog->isSizeGripEnabled());
            QCOMPARE(dialog->nameFilters(),
                     QStringList(
                         {"Fitxers de text (*.txt, *.ntx) (*.txt *.ntx)", "Tots els fitxers (*)"}));
            // The combo box shows the descriptions as they are written, the first one chosen each
            // time the dialog opens.
            auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
            QVERIFY(types);
            QCOMPARE(types->count(), 2);
            QCOMPARE(types->itemText(0), QString("Fitxers de text (*.txt, *.ntx)"));
            QCOMPARE(types->itemText(1), QString("Tots els fitxers"));
            QCOMPARE(types->currentIndex(), 0);
            QVERIFY(dialog->ReadOnlyBox() && !dialog->ReadOnlyBox()->text().isEmpty());
            // Left at the second file type on purpose, so that the next opening shows whether the
            // choice goes back to the first. In the first round the check of index 0 proves little
            // by itself.
            types->setCurrentIndex(1);
        };
        for (int time = 1; time <= 2; ++time) {
            WhenModal<TFileDialog>([&check](TFileDialog* dialog) {
                check(dialog);
                dialog->reject();
            });
            ClickButton();
            QCOMPARE(opened, time);
        }
    }

    void filterConversion_data() {
        // The input is one text of pairs, a description and its patterns, parted by vertical bars,
        // with semicolons between patterns. Qt wants one text for each pair with the patterns in
        // brackets: "A|*.a|B|*.b;*.*" becomes "A (*.a)" and "B (*.b *)". A pattern for names with
        // a point becomes a bare star, and a description left without patterns is dropped.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("filters");
        QTest::newRow("one entry") << "Text|*.txt" << QStringList{"Text (*.txt)"};
        QTest::newRow("several patterns") << "Text (*.txt, *.ntx)|*.txt;*.ntx"
                                          << QStringList{"Text (*.txt, *.ntx) (*.txt *.ntx)"};
        QTest::newRow("every file") << "All|*.*" << QStringList{"All (*)"};
        QTest::newRow("two entries") << "A|*.a|B|*.b;*.*" << QStringList{"A (*.a)", "B (*.b *)"};
        QTest::newRow("description without patterns") << "A|*.a|B" << QStringList{"A (*.a)"};
        QTest::newRow("empty") << "" << QStringList{};
    }

    void filterConversion() {
        QFETCH(QString, filter);
        QFETCH(QStringList, filters);
        QCOMPARE(TOpenDialog::ConvertFilter(filter), filters);
    }

    void cancellingChangesNothing() {
        bool shown = false;
        WhenModal<TFileDialog>([&shown](TFileDialog* dialog) {
            shown = true;
            dialog->reject();
        });
        ClickButton();
        // Shows that the dialog did open. Without it the test would also pass for a button that
        // does nothing.
        QVERIFY(shown);
        QVERIFY(Form1->Button1->isEnabled());
        QCOMPARE(Form1->ProgressBar1->maximum(), 100);
        QCOMPARE(Form1->ProgressBar1->value(), 0);
        QCOMPARE(Form1->Label1->text(), QString());
    }

    void oneFile() {
        const std::string text = YEncodeSection("one.bin", "data", 4);
        Write("one.txt", text);
        ChooseFiles(FDir.path(), {"one.txt"});
        // Begun after the answer is armed and before the click, and stopped as soon as the click
        // returns, so the states are those of this one run.
        StartSampling();
        ClickButton();
        StopSampling();
        QCOMPARE(Read("one.bin"), std::string("data"));
        // Past its header as its name shows, then full, as the recovery sets beside it are looked
        // for.
        QCOMPARE(FStates,
                 (QList<TRunState>{{"one.bin", Share(HeaderEnd(text), text.size()), 100, false},
                                   {"", 100, 100, true}}));
        QVERIFY(Form1->Button1->isEnabled());
        QCOMPARE(Form1->Label1->text(), QString());
        // The idle bar is empty and still: 0..0 would be Qt's endless busy animation.
        QCOMPARE(Form1->ProgressBar1->value(), 0);
        QCOMPARE(Form1->ProgressBar1->maximum(), 100);
        QVERIFY(BarIsStill(Form1->ProgressBar1));
    }

    void threeFilesMoveTheBarAndShowEachSection() {
        const std::string a1 = YEncodeSection("a1.bin", "1", 1),
                          a = a1 + YEncodeSection("a2.bin", "2", 1),
                          b = "no section here\r\n" + YEncodeSection("b.bin", "2", 1),
                          c = YEncodeSection("c.bin", "3", 1);
        Write("a.txt", a);
        Write("b.txt", b);
        Write("c.txt", c);
        ChooseFiles(FDir.path(), {"a.txt", "b.txt", "c.txt"});
        StartSampling();
        ClickButton();
        StopSampling();
        // Each name is shown before its output is written, and cleared once it is done; the bar
        // stands at the share of the bytes read, past the section's header.
        const std::size_t total = a.size() + b.size() + c.size();
        // The inputs are read one after another, so the sizes of those before are added to the
        // place within the current one. The second section of a.txt is searched for from the end
        // of the first, or the first header would be found again. The line before the section in
        // b.txt counts as read although nothing is written from it.
        QCOMPARE(FStates,
                 (QList<TRunState>{
                     {"a1.bin", Share(HeaderEnd(a), total), 100, false},
                     {"a2.bin", Share(HeaderEnd(a, a1.size()), total), 100, false},
                     {"b.bin", Share(a.size() + HeaderEnd(b), total), 100, false},
                     {"c.bin", Share(a.size() + b.size() + HeaderEnd(c), total), 100, false},
                     {"", 100, 100, true}}));
        QCOMPARE(Read("a1.bin") + Read("a2.bin") + Read("b.bin") + Read("c.bin"),
                 std::string("1223"));
        QCOMPARE(Form1->ProgressBar1->value(), 0);
        QCOMPARE(Form1->ProgressBar1->maximum(), 100);
        QCOMPARE(Form1->Label1->text(), QString());
        QVERIFY(Form1->Button1->isEnabled());
    }

    void anErrorEndsTheRunInOneBox() {
        Write("1.txt", YEncodeSection("first.bin", "1", 1));
        // A size that is no number is an error of the run and not damage of a file, so it has to
        // end the run. The inputs before and after it are good, to show where the run stopped.
        Write("2.txt", "=ybegin line=128 size=x name=broken.bin\r\n");
        Write("3.txt", YEncodeSection("third.bin", "3", 1));
        ChooseFiles(FDir.path(), {"1.txt", "2.txt", "3.txt"});
        // Every box closed, so that a second one, which must not come, is counted.
        CloseEveryBox();
        ClickButton();
        HandlePosted();
        QCOMPARE(FBoxes.size(), 1);
        QCOMPARE(FBoxes[0].Title, QString("Quarlin"));
        QCOMPARE(FBoxes[0].Text,
                 QString("'x' is not a valid integer value (size= in 2.txt, line 1)"));
        QCOMPARE(FBoxes[0].Icon, QMessageBox::Critical);
        QCOMPARE(Read("first.bin"), std::string("1"));
        // The third input is not decoded, although nothing is wrong with it.
        QVERIFY(!QFile::exists(Path("third.bin")));
        QVERIFY(Form1->Button1->isEnabled());
        QCOMPARE(Form1->ProgressBar1->value(), 0);
        QCOMPARE(Form1->ProgressBar1->maximum(), 100);
        // An error leaves the name of the file it met in the label, unlike the end of a good run,
        // while the bar and the button are put back.
        QCOMPARE(Form1->Label1->text(), QString("broken.bin"));
    }

    void aTypedNameOfAMissingFileIsReported() {
        ChooseFiles(FDir.path(), {"missing.txt"});
        TBoxSeen box;
        CloseNextBox(box);
        ClickButton();
        QCOMPARE(box.Count, 1);
        // The dialog lets a typed name of no file through, and it is the run that reports it, with
        // the full path made from the folder shown.
        QCOMPARE(box.Text,
                 "Cannot open file " + Path("missing.txt") + ": No such file or directory");
        QVERIFY(Form1->Button1->isEnabled());
    }

    void altDStartsARun() {
        bool shown = false;
        WhenModal<TFileDialog>([&shown](TFileDialog* dialog) {
            shown = true;
            dialog->reject();
        });
        // The shortcut presses the button and lets it go a moment later, so the dialog does not
        // open inside this call. The checks after it therefore wait and handle events.
        QTest::keyClick(Form1, Qt::Key_D, Qt::AltModifier);
        QTRY_VERIFY(shown);
        QTRY_VERIFY(Form1->Button1->isEnabled());
    }

    void aRunningRunRefusesASecondOne() {
        Write("a.txt", YEncodeSection("a.bin", "1", 1) + YEncodeSection("b.bin", "2", 1));
        ChooseFiles(FDir.path(), {"a.txt"});
        // The attempts are counted so that the test can see that they were made at all; without
        // them the absence of a second dialog would prove nothing.
        int attempts = 0, secondDialogs = 0;
        auto* watcher = new QTimer(this);
        connect(watcher, &QTimer::timeout, this, [&] {
            // Dialogs are counted only after an attempt was made. The first dialog, which starts
            // the run, is answered by ChooseFiles and must not be taken for a second one.
            if (attempts > 0)
                if (auto* dialog = qobject_cast<TFileDialog*>(QApplication::activeModalWidget())) {
                    ++secondDialogs;
                    dialog->reject();
                }
            if (!Form1->Button1->isEnabled() && attempts < 2) {
                ++attempts; // inside the run: try the button and its shortcut
                QTest::mouseClick(Form1->Button1, Qt::LeftButton);
                // Both ways of starting a run are tried, since a disabled button has to refuse the
                // mouse and the shortcut alike.
                QTest::keyClick(Form1, Qt::Key_D, Qt::AltModifier);
            }
        });
        watcher->start(0);
        ClickButton();
        // An Alt+D that was taken holds the button down until it clicks, a moment later.
        QTRY_VERIFY(!Form1->Button1->isDown());
        // Deleted before the counters it writes to go out of scope.
        delete watcher;
        QCOMPARE(attempts, 2);
        QCOMPARE(secondDialogs, 0);
        QCOMPARE(Read("a.bin") + Read("b.bin"), std::string("12"));
    }

    void aTypedNameLeavesNoCompletionListBehind() {
        Write("typed.txt", YEncodeSection("typed.bin", "t", 1));
        // The second flag starts true, so that the test fails if the dialog never reports its end
        // and the list is never looked at.
        bool listShown = false, listOpenAfterwards = true;
        WhenModal<TFileDialog>([&, this](TFileDialog* dialog) {
            dialog->setDirectory(FDir.path());
            auto* model = dialog->findChild<QFileSystemModel*>();
            // The completion list takes its names from the folder's model, which is filled in the
            // background. Typing before the folder is listed would give no list, and the test
            // would not reach the case it is for.
            listShown =
                QTest::qWaitFor([&] { return model->rowCount(model->index(FDir.path())) > 0; });
            QLineEdit* edit = dialog->FileNameEdit();
            edit->clear();
            // The last letter is held back so that typed.txt is still a proposal and the list
            // stays open. It is typed below, just before Return.
            QTest::keyClicks(edit, "typed.tx");
            QAbstractItemView* list = edit->completer()->popup();
            listShown = listShown && QTest::qWaitFor([list] { return list->isVisible(); });
            // Looked at as the dialog reports its end, which is the moment a list left behind
            // would still be showing.
            connect(dialog, &QDialog::finished, this,
                    [&listOpenAfterwards, list] { listOpenAfterwards = list->isVisible(); });
            // With the list open, the keyboard goes to it, as it does on a desktop.
            auto keys = [edit] {
                // Asked anew for each key, because the list may close between the two keys and the
                // second then has to go to the field.
                return QApplication::activePopupWidget() ? QApplication::activePopupWidget() : edit;
            };
            QTest::keyClick(keys(), Qt::Key_T);
            QTest::keyClick(keys(), Qt::Key_Return);
        });
        ClickButton();
        QVERIFY(listShown);
        QCOMPARE(Read("typed.bin"), std::string("t"));
        // A list left open would hold the mouse and keyboard and eat the next click.
        QVERIFY(!listOpenAfterwards);
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        // The dialog is opened once more with a mouse click, to show that the click reaches the
        // button.
        bool reopened = false;
        WhenModal<TFileDialog>([&reopened](TFileDialog* dialog) {
            reopened = true;
            dialog->reject();
        });
        ClickButton();
        QVERIFY(reopened);
    }

    void theReopenedDialogIsWhereItWasWithTheNameSelected() {
        Write("first.txt", YEncodeSection("first.bin", "1", 1));
        Write("second.txt", YEncodeSection("second.bin", "2", 1));
        const QRect place(40, 30, 640, 420);
        WhenModal<TFileDialog>([this, place](TFileDialog* dialog) {
            dialog->setDirectory(FDir.path());
            dialog->setGeometry(place);
            // The full path is typed, so the name kept for the next opening has its folder in it
            // as well.
            dialog->FileNameEdit()->setText(Path("first.txt"));
            QTest::keyClick(dialog->FileNameEdit(), Qt::Key_Return);
        });
        ClickButton();
        QCOMPARE(Read("first.bin"), std::string("1"));

        QString keptName, selectedName;
        QRect reopenedAt;
        WhenModal<TFileDialog>([&, this](TFileDialog* dialog) {
            QLineEdit* edit = dialog->FileNameEdit();
            keptName = edit->text();
            selectedName = edit->selectedText();
            reopenedAt = dialog->geometry();
            // Typed without clearing the field. If the kept name were not selected, the two would
            // be joined into the name of no file, and a box would report it.
            QTest::keyClicks(edit, Path("second.txt"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        // Nothing is expected to close; it keeps an error box from holding up the test and lets it
        // be counted.
        CloseEveryBox();
        ClickButton();
        QCOMPARE(keptName, Path("first.txt"));
        QCOMPARE(selectedName, keptName);
        QCOMPARE(reopenedAt, place);
        // Typing replaced the kept name instead of adding to it.
        QCOMPARE(Read("second.bin"), std::string("2"));
        QCOMPARE(FBoxes.size(), 0);
    }

    void theDialogReopensInTheFolderOfTheFilesChosen_data() {
        // The folder is where the second dialog should open, relative to FDir; empty stands for
        // FDir itself. A folder that does not exist cannot be shown, so the dialog stays where it
        // was, and the name typed alone is then missing there too: two boxes in that row.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("boxes");
        QTest::addRow("a file typed with its folder") << "sub/first.txt"
                                                      << "sub" << QStringList{};
        QTest::addRow("a missing file in a missing folder")
            << "no such folder/first.txt"
            << ""
            << QStringList{"Cannot open file " + Path("no such folder/first.txt") +
                               ": No such file or directory",
                           "Cannot open file " + Path("reopened.txt") +
                               ": No such file or directory"};
    }

    void theDialogReopensInTheFolderOfTheFilesChosen() {
        QFETCH(QString, typed);
        QFETCH(QString, folder);
        QFETCH(QStringList, boxes);
        QVERIFY(QDir(FDir.path()).mkpath("sub"));
        Write("sub/first.txt", YEncodeSection("first.bin", "1", 1));
        Write("sub/reopened.txt", YEncodeSection("reopened.bin", "2", 1));
        // Takes the boxes of both runs, in order, so the list compared at the end spans the two.
        CloseEveryBox();
        WhenModal<TFileDialog>([this, typed](TFileDialog* dialog) {
            dialog->setDirectory(FDir.path());
            dialog->FileNameEdit()->setText(Path(typed));
            QTest::keyClick(dialog->FileNameEdit(), Qt::Key_Return);
        });
        ClickButton();
        QString reopenedIn;
        WhenModal<TFileDialog>([&reopenedIn](TFileDialog* dialog) {
            // Read as the second dialog opens, before anything is typed into it.
            reopenedIn = dialog->directory().absolutePath();
            // A name typed alone is the folder's.
            dialog->FileNameEdit()->setText("reopened.txt");
            QTest::keyClick(dialog->FileNameEdit(), Qt::Key_Return);
        });
        ClickButton();
        // For an empty folder the path ends in a slash, which absolutePath takes off, so both
        // sides have the same form.
        QCOMPARE(reopenedIn, QDir(Path(folder)).absolutePath());
        QStringList shown;
        for (const TBoxSeen& box : FBoxes)
            shown << box.Text;
        QCOMPARE(shown, boxes);
        if (!folder.isEmpty())
            QCOMPARE(Read("sub/reopened.bin"), std::string("2"));
    }

    void theReadOnlyBoxKeepsItsState() {
        Write("read.txt", YEncodeSection("read.bin", "r", 1));
        // Ticked and cancelled, kept through a run, then cleared and cancelled.
        QList<bool> shown;
        // Opens the dialog once, notes the box as found, and may click it and choose a file. The
        // four calls go: found off, ticked, cancelled; found on, a run; found on, cleared,
        // cancelled; found off. So a tick survives both Cancel and a run.
        auto open = [&shown, this](bool click, bool choose) {
            WhenModal<TFileDialog>([&shown, click, choose, this](TFileDialog* dialog) {
                QCheckBox* box = dialog->ReadOnlyBox();
                shown << box->isChecked();
                // Clicked 5 pixels from the left edge, where the tick box is. The widget may be
                // wider than its text, and a click beyond the text would not change it.
                if (click)
                    QTest::mouseClick(box, Qt::LeftButton, {}, {5, box->height() / 2});
                if (!choose) {
                    dialog->reject();
                    return;
                }
                dialog->FileNameEdit()->setText(Path("read.txt"));
                QTest::keyClick(dialog->FileNameEdit(), Qt::Key_Return);
            });
            ClickButton();
        };
        open(true, false);
        open(false, true);
        open(true, false);
        open(false, false);
        QCOMPARE(shown, (QList<bool>{false, true, true, false}));
        QCOMPARE(Read("read.bin"), std::string("r"));
    }

    void typingANameIntoAnEmptyFieldEnablesOpen_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("folderClicked");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("decoded");
        const QStringList missing{"Cannot open file " + Path("missing.txt") +
                                  ": No such file or directory"};
        // Qt would keep Open off for a name of no file; the run reports it instead.
        QTest::newRow("a missing file") << "missing.txt" << false << true << missing << false;
        QTest::newRow("an existing file") << "typed.txt" << false << true << QStringList{} << true;
        QTest::newRow("only spaces") << "   " << false << false << QStringList{} << false;
        // The last character typed is a backspace, which rubs out the x and leaves three spaces.
        // The button has to go off again and not merely stay off.
        QTest::newRow("spaces left of a rubbed-out name")
            << "   x\b" << false << false << QStringList{} << false;
        // Qt looks at the typed name again whenever what is chosen in the list changes.
        QTest::newRow("a missing file, then a folder chosen and let go")
            << "missing.txt" << true << true << missing << false;
    }

    void typingANameIntoAnEmptyFieldEnablesOpen() {
        QFETCH(QString, typed);
        QFETCH(bool, folderClicked);
        QFETCH(bool, enabled);
        QFETCH(QStringList, boxes);
        QFETCH(bool, decoded);
        Write("typed.txt", YEncodeSection("typed.bin", "t", 1));
        // The rows share the folder, so an output of an earlier row has to go before this row can
        // tell whether it was decoded.
        QFile::remove(Path("typed.bin"));
        QDir(FDir.path()).mkdir("typedsub");
        bool offWhenEmpty = false, onWhenTyped = false, folderChosen = false, folderLetGo = false;
        WhenModal<TFileDialog>([&, this](TFileDialog* dialog) {
            dialog->setDirectory(FDir.path());
            auto* model = dialog->findChild<QFileSystemModel*>();
            // The folder in the list is clicked by its place, which exists only once the model has
            // listed it. Without the wait the click would hit nothing.
            if (!QTest::qWaitFor([&] { return model->rowCount(model->index(FDir.path())) > 0; }))
                qWarning("the folder was not listed");
            QPushButton* open =
                dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
            dialog->FileNameEdit()->clear();
            // Both moments are noted: off with an empty field first, so that being on later is due
            // to what was typed.
            offWhenEmpty = !open->isEnabled();
            QTest::keyClicks(dialog->FileNameEdit(), typed);
            if (folderClicked) {
                // Clicked, then Ctrl+clicked: in the end nothing is chosen in the list.
                auto* list = dialog->findChild<QAbstractItemView*>("listView");
                const QPoint at = list->visualRect(model->index(Path("typedsub"))).center();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                folderChosen = list->selectionModel()->selectedRows().size() == 1;
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
                folderLetGo = list->selectionModel()->selectedRows().isEmpty();
            }
            onWhenTyped = open->isEnabled();
            // A button that is off takes no click.
            open->click();
            // The dialog is still open when Open was off. It is then cancelled, so that the run
            // ends with nothing chosen.
            if (dialog->isVisible())
                dialog->reject();
        });
        CloseEveryBox();
        ClickButton();
        HandlePosted();
        QVERIFY(offWhenEmpty);
        // In the rows without clicks both flags are still false, so the comparison holds for them
        // as well; in the row with clicks both have to have come true.
        QCOMPARE(folderChosen && folderLetGo, folderClicked);
        QCOMPARE(onWhenTyped, enabled);
        QStringList shown;
        for (const TBoxSeen& box : FBoxes)
            shown << box.Text;
        QCOMPARE(shown, boxes);
        QCOMPARE(QFile::exists(Path("typed.bin")), decoded);
    }

    void foldersAreForFindingFiles_data() {
        // Chosen is selected in the list after typed was entered in the field. Entered is the
        // folder the dialog moves into while staying open; when it is empty the dialog is expected
        // to close and the run to start.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QStringList>("decoded");
        QTest::addColumn<QString>("entered");
        QTest::newRow("a typed folder, then two files")
            << "sub" << QStringList{"sub/b.txt", "sub/c.txt"}
            << QStringList{"sub/b.bin", "sub/c.bin"} << QString();
        QTest::newRow("a folder chosen with a file")
            << "" << QStringList{"sub", "a.txt"} << QStringList{"a.bin"} << QString();
        QTest::newRow("a folder alone") << "" << QStringList{"sub"} << QStringList{} << "sub";
    }

    void foldersAreForFindingFiles() {
        QFETCH(QString, typed);
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, decoded);
        QFETCH(QString, entered);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir("sub");
        // The section's name is the part after the last slash, so sub/b.txt holds b.bin. The
        // output is written beside its input, which is why the expected names have the folder
        // again.
        for (const QString name : {"a", "sub/b", "sub/c"})
            WriteFile(dir.filePath(name + ".txt").toStdString(),
                      YEncodeSection(name.section('/', -1).toStdString() + ".bin", "x", 1));
        QString shown;
        bool listed = false, open = false;
        WhenModal<TFileDialog>([&](TFileDialog* dialog) {
            dialog->setDirectory(dir.path());
            auto* model = dialog->findChild<QFileSystemModel*>();
            // Waited for before anything is selected: the model gives an index for a name only as
            // far as it knows the folder.
            listed = QTest::qWaitFor([&] { return model->rowCount(model->index(dir.path())) > 0; });
            if (!typed.isEmpty()) {
                dialog->FileNameEdit()->clear();
                // Typed with its full path and confirmed with Return, which moves the dialog into
                // the folder instead of closing it.
                QTest::keyClicks(dialog->FileNameEdit(), dir.filePath(typed));
                QTest::keyClick(dialog->FileNameEdit(), Qt::Key_Return);
            }
            // Added to what is chosen already, as Ctrl+click does.
            auto* list = dialog->findChild<QAbstractItemView*>("listView");
            for (const QString& name : chosen)
                list->selectionModel()->select(model->index(dir.filePath(name)),
                                               QItemSelectionModel::Select |
                                                   QItemSelectionModel::Rows);
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
            // Read right after the click on Open and before a dialog still open is cancelled,
            // since cancelling would make both cases look the same.
            shown = dialog->directory().absolutePath();
            open = dialog->isVisible();
            if (open)
                dialog->reject();
        });
        CloseEveryBox();
        ClickButton();
        HandlePosted();
        QVERIFY(listed);
        QCOMPARE(FBoxes.size(), 0);
        QCOMPARE(open, !entered.isEmpty());
        if (!entered.isEmpty())
            QCOMPARE(shown, dir.filePath(entered));
        // Looked for in a fixed order, the one in which the rows list them, so the order of
        // decoding plays no part in the comparison.
        QStringList outputs;
        for (const char* name : {"a.bin", "sub/b.bin", "sub/c.bin"})
            if (QFile::exists(dir.filePath(name)))
                outputs << name;
        QCOMPARE(outputs, decoded);
    }

    void nothingWatchesFoldersWhileTheDialogIsClosed() {
        int watchedWhileOpen = 0;
        WhenModal<TFileDialog>([this, &watchedWhileOpen](TFileDialog* dialog) {
            dialog->setDirectory(FDir.path());
            // The count is assigned inside the condition, so that the value that ended the wait is
            // the one kept.
            if (!QTest::qWaitFor([&] { return (watchedWhileOpen = WatchedFolders()) > 0; }))
                qWarning("no folder watched");
            dialog->reject();
        });
        ClickButton();
        QVERIFY(watchedWhileOpen > 0); // the count sees the dialog's watches
        // The count covers the whole process, so it would also see a watch held by a model that
        // outlived its dialog.
        QCOMPARE(WatchedFolders(), 0);
    }

    // The open dialog's typed names, its listing of names that are not UTF-8, and its size.
    void aTypedNameFollowsTheFolderItIsReadIn_data() {
        // The folders need not exist: the function under test works on the texts alone. A typed
        // name is read in the folder from and written as seen from the folder to. "t1/rose.ntx"
        // typed in /d is /d/t1/rose.ntx, which is "rose.ntx" in /d/t1; "in/rose.ntx" typed in
        // /d/t1 becomes "t1/in/rose.ntx" in /d.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a name alone is for whichever folder is shown") << "rose.ntx"
                                                                       << "/d"
                                                                       << "/d/t1"
                                                                       << "rose.ntx";
        QTest::newRow("into its folder") << "t1/rose.ntx"
                                         << "/d"
                                         << "/d/t1"
                                         << "rose.ntx";
        QTest::newRow("into the first of its folders") << "t1/in/rose.ntx"
                                                       << "/d"
                                                       << "/d/t1"
                                                       << "in/rose.ntx";
        QTest::newRow("up to the parent") << "in/rose.ntx"
                                          << "/d/t1"
                                          << "/d"
                                          << "t1/in/rose.ntx";
        QTest::newRow("from the top folder") << "d/rose.ntx"
                                             << "/"
                                             << "/d"
                                             << "rose.ntx";
        QTest::newRow("with a step up") << "../t2/rose.ntx"
                                        << "/d/t1"
                                        << "/d"
                                        << "t2/rose.ntx";
        // The name means /d/t2/rose.ntx, which does not lie under /d/t1. Nothing is left in the
        // field, so that it is not read as a file of the folder entered.
        QTest::newRow("a name in another folder") << "t2/rose.ntx"
                                                  << "/d"
                                                  << "/d/t1"
                                                  << "";
        QTest::newRow("the folder entered itself") << "t1/"
                                                   << "/d"
                                                   << "/d/t1"
                                                   << "";
        // A full name means the same file in whichever folder is shown, so it stays as typed. The
        // name that starts in the home folder is kept for the same reason.
        QTest::newRow("a full name") << "/e/t1/rose.ntx"
                                     << "/d"
                                     << "/d/t1"
                                     << "/e/t1/rose.ntx";
        QTest::newRow("a name in the home folder") << "~/t1/rose.ntx"
                                                   << "/d"
                                                   << "/d/t1"
                                                   << "~/t1/rose.ntx";
        // Each quoted name is followed by itself: the two in t1 lose their folder, the bare name
        // stays, and the one in t2 is dropped, which leaves three of the four.
        QTest::newRow("several names") << R"("t1/a.ntx" "b.ntx" "t2/c.ntx" "t1/d.ntx")"
                                       << "/d"
                                       << "/d/t1"
                                       << R"("a.ntx" "b.ntx" "d.ntx")";
        // When no name has to change, the text comes back as it was, down to the two spaces
        // between the names.
        QTest::newRow("several names, none of them moved") << R"("a.ntx"  "b.ntx")"
                                                           << "/d"
                                                           << "/d/t1"
                                                           << R"("a.ntx"  "b.ntx")";
        QTest::newRow("nothing typed") << ""
                                       << "/d"
                                       << "/d/t1"
                                       << "";
    }

    void aTypedNameFollowsTheFolderItIsReadIn() {
        QFETCH(QString, typed);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, shown);
        QCOMPARE(TFileDialog::FollowFolder(typed, from, to), shown);
    }

    void aTypedNameWithAFolderPartIsNotReadInTheFolderEntered_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("shown");
        QTest::newRow("t1 double-clicked") << "t1/rose.ntx"
                                           << "double-click"
                                           << "rose.ntx";
        QTest::newRow("t1 typed in the list, then Enter") << "t1/rose.ntx"
                                                          << "keys"
                                                          << "rose.ntx";
        QTest::newRow("a name in another folder") << "t2/rose.ntx"
                                                  << "double-click"
                                                  << "";
        QTest::newRow("back up to the parent") << "../t2/rose.ntx"
                                               << "up"
                                               << "t2/rose.ntx";
    }

    void aTypedNameWithAFolderPartIsNotReadInTheFolderEntered() {
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir("t1");
        QDir(dir.path()).mkdir("t2");
        // Both files hold a section of the same name, and the output goes beside its input. So the
        // folder in which out.bin appears tells which of the two files was really opened.
        for (const char* name : {"t1/rose.ntx", "t2/rose.ntx"})
            WriteFile(dir.filePath(name).toStdString(), YEncodeSection("out.bin", "r", 1));
        // The name is typed in the folder above t1, or in t1 to go up from it.
        const QString start = dir.filePath(how == "up" ? "t1" : "");
        // The folder the dialog is in after the step, against which its directory is compared: t1
        // when going in, the temporary folder when going up.
        const QString entered = how == "up" ? dir.path() : dir.filePath("t1");
        // Left there by the last dialog, as when the name is typed in a dialog reopened.
        WhenModal<TFileDialog>([&](TFileDialog* dialog) {
            dialog->setDirectory(start);
            dialog->reject();
        });
        ClickButton();
        QString shownThere, folderThere;
        WhenModal<TFileDialog>([&](TFileDialog* dialog) {
            auto* model = dialog->findChild<QFileSystemModel*>();
            auto* list = dialog->findChild<QAbstractItemView*>("listView");
            // Qt's dialog has a list and a detailed view and shows one of them; clicks have to go
            // to the one that is visible.
            if (!list->isVisible())
                list = dialog->findChild<QAbstractItemView*>("treeView");
            const QModelIndex t1 = model->index(dir.filePath("t1"));
            // A row has a place on the screen only after the folder was listed and laid out, and
            // the clicks below are aimed at that place. Going up uses a button and needs no such
            // wait.
            if (how != "up" && !QTest::qWaitFor([&] { return !list->visualRect(t1).isEmpty(); }))
                qWarning("t1 was not listed");
            // Typed before the folder is entered, which is the order the case is about: the text
            // was meant for the folder shown at this moment.
            dialog->FileNameEdit()->setText(typed);
            if (how == "double-click") {
                // Pressed once, then again as the double click, as a mouse does.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualRect(t1).center());
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                                   list->visualRect(t1).center());
            } else if (how == "keys") {
                list->setFocus();
                // Typing letters in the list moves to the entry that starts with them, so Return
                // then enters t1 by the keyboard alone.
                QTest::keyClicks(list, "t1");
                QTest::keyClick(list, Qt::Key_Return);
            } else {
                QTest::mouseClick(dialog->findChild<QToolButton*>("toParentButton"),
                                  Qt::LeftButton);
            }
            shownThere = dialog->FileNameEdit()->text();
            folderThere = dialog->directory().absolutePath();
            dialog->reject();
        });
        ClickButton();
        QCOMPARE(folderThere, entered);
        QCOMPARE(shownThere, shown);
        // Reopened there with that name, which now opens the file it was typed for.
        QString kept;
        WhenModal<TFileDialog>([&](TFileDialog* dialog) {
            kept = dialog->FileNameEdit()->text();
            // With nothing kept there is no file to open, so the dialog is cancelled and no output
            // is expected.
            if (kept.isEmpty())
                dialog->reject();
            else
                QTest::keyClick(dialog->FileNameEdit(), Qt::Key_Return);
        });
        CloseEveryBox();
        ClickButton();
        QCOMPARE(kept, shown);
        QStringList boxes;
        for (const TBoxSeen& box : FBoxes)
            boxes << box.Text;
        QCOMPARE(boxes.join("; "), QString());
        // The folder of the file the name was typed for. For "t2/rose.ntx" with t1 entered, the
        // field is empty and t2 must have no output; after going up to the parent the same name is
        // kept and t2/out.bin has to be there.
        const QString source = typed.contains("t2") ? "t2" : "t1";
        QCOMPARE(QFile::exists(dir.filePath(source + "/out.bin")), !shown.isEmpty());
    }

    void theDialogFitsTheScreen_data() {
        QTest::addColumn<QRect>("left");
        QTest::addColumn<bool>("small");
        // The first time, at the size Qt gives it; on a screen of 640 x 400 scaled pixels.
        QTest::newRow("first shown, 1280x800 at scale 2") << QRect() << true;
        // Left so on a screen larger than this one, which the test's is not: it is placed so.
        QTest::newRow("a remembered size larger than the screen")
            << QRect(0, 0, 1500, 1200) << false;
        QTest::newRow("a remembered place partly off the screen")
            << QRect(500, 600, 600, 400) << false;
        QTest::newRow("a remembered place above and left of the screen")
            << QRect(-300, -200, 600, 400) << false;
    }

    void theDialogFitsTheScreen() {
        QFETCH(QRect, left);
        QFETCH(bool, small);
        // The first of two passes for the small row. Here, without the variable, it starts the
        // child; in the child the variable is set, so the same row goes on to the measurements
        // below.
        if (small && !qEnvironmentVariableIsSet("QUARLIN_SMALL_SCREEN")) {
            // Qt takes its scale once, as it starts: this row runs in a process of its own.
            const QString output = OnSmallScreen(QTest::currentDataTag());
            // These results say that a program is missing and not that the dialog is wrong, so
            // they skip the row.
            if (output.startsWith("no "))
                QSKIP(qPrintable(output + " to run it on"));
            QVERIFY2(output == "passed", qPrintable(output));
            return;
        }
        // While it is open the dialog goes where it is put, on the screen or not.
        QRect putThere;
        if (left.isValid()) {
            // The first opening only leaves the dialog at the given place. What is measured is the
            // second opening, which has to bring it back onto the screen.
            WhenModal<TFileDialog>([left, &putThere](TFileDialog* dialog) {
                dialog->setGeometry(left);
                putThere = dialog->geometry();
                dialog->reject();
            });
            ClickButton();
            QCOMPARE(putThere, left);
        }
        QRect room, frame, inside;
        QList<QRect> parts;
        WhenModal<TFileDialog>([&](TFileDialog* dialog) {
            // The window manager's frame comes a moment after the window.
            if (small && !QTest::qWaitFor(
                             [dialog] { return dialog->frameGeometry() != dialog->geometry(); }))
                qWarning("the dialog got no frame");
            room = dialog->screen()->availableGeometry();
            frame = dialog->frameGeometry();
            inside = dialog->geometry();
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            // The casts give the four parts one type, which a braced list in a loop needs. Their
            // places are turned into screen coordinates, so that they can be compared with the
            // dialog's frame.
            for (QWidget* part : {static_cast<QWidget*>(buttons->button(QDialogButtonBox::Open)),
                                  static_cast<QWidget*>(buttons->button(QDialogButtonBox::Cancel)),
                                  static_cast<QWidget*>(dialog->FileNameEdit()),
                                  static_cast<QWidget*>(dialog->ReadOnlyBox())})
                parts << QRect(part->mapToGlobal(QPoint(0, 0)), part->size());
            dialog->reject();
        });
        ClickButton();
        // The frame counts and not just the inside, since a title bar beyond the edge could not be
        // reached with the mouse.
        QVERIFY2(room.contains(frame), qPrintable(QString("%1,%2 %3x%4 in %5x%6")
                                                      .arg(frame.x())
                                                      .arg(frame.y())
                                                      .arg(frame.width())
                                                      .arg(frame.height())
                                                      .arg(room.width())
                                                      .arg(room.height())));
        QCOMPARE(parts.size(), 4);
        for (const QRect& part : parts)
            QVERIFY(frame.contains(part));
        // Only what it takes: moved to the edges it was beyond, and a size that fits is kept.
        if (left.right() > room.right())
            QCOMPARE(frame.right(), room.right());
        // For example, on a screen of 800 x 800 the place (500, 600) with 600 x 400 ends at 1099
        // and 999, so the dialog has to end at 799 both ways. Where no place was given, the empty
        // rectangle lies beyond no edge and these checks do not apply.
        if (left.bottom() > room.bottom())
            QCOMPARE(frame.bottom(), room.bottom());
        if (left.isValid() && left.left() < room.left())
            QCOMPARE(frame.left(), room.left());
        if (left.isValid() && left.top() < room.top())
            QCOMPARE(frame.top(), room.top());
        // The room less what the frame adds around the inside is the largest inside that fits, and
        // the smaller of the two is expected in each direction. Without a frame on 800 x 800, a
        // size of 1500 x 1200 becomes 800 x 800, and 600 x 400 stays as it was.
        if (left.isValid())
            QCOMPARE(inside.size(),
                     left.size().boundedTo(room.size() - frame.size() + inside.size()));
    }

    void aNameThatIsNotUtf8_data() {
        QTest::addColumn<QString>("how");
        // As the command line hands on its arguments.
        QTest::newRow("named by its bytes") << "bytes";
        // A file manager percent-encodes the name's bytes.
        QTest::newRow("dropped as its address") << "drop";
        QTest::newRow("in a dropped folder") << "folder";
        QTest::newRow("in the dialog") << "dialog";
    }

    void aNameThatIsNotUtf8() {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const std::string folder = QFile::encodeName(dir.path()).toStdString();
        // The byte E9 is a letter in Latin-1, but in UTF-8 it would have to be followed by further
        // bytes of the same character. The point after it is none, so the name is no UTF-8 text.
        const std::string latin = folder + "/caf\xE9.txt";
        WriteFile(latin, YEncodeSection("cafe.bin", "c", 1));
        // A second file with an ordinary name shows that the folder itself was read, whatever
        // happens to the other one.
        WriteFile(folder + "/plain.txt", YEncodeSection("plain.bin", "p", 1));
        // The temporary folder cannot see the file to remove it.
        struct TRemove {
            // Declared after the temporary folder and so destroyed before it: the file is gone by
            // the time the folder removes itself. Its name is kept as bytes, because a QString
            // could not give them back.
            std::string Path;
            ~TRemove() { std::remove(Path.c_str()); }
        } remove{latin};
        CloseEveryBox();
        if (how == "dialog") {
            // Qt 6 lists only names it can read as UTF-8, so the dialog shows the folder without
            // it (README); it cannot be typed either, as no text gives those bytes.
            QStringList listed;
            WhenModal<TFileDialog>([&](TFileDialog* dialog) {
                dialog->setDirectory(dir.path());
                auto* model = dialog->findChild<QFileSystemModel*>();
                const QModelIndex root = model->index(dir.path());
                if (!QTest::qWaitFor([&] { return model->rowCount(root) > 0; }))
                    qWarning("the folder was not listed");
                for (int row = 0; row < model->rowCount(root); ++row)
                    listed << model->index(row, 0, root).data().toString();
                dialog->reject();
            });
            ClickButton();
            QCOMPARE(listed, QStringList{"plain.txt"});
            return;
        }
        if (how == "bytes") {
            // The path goes in as raw bytes and so never becomes text on the way to the file
            // system.
            Form1->DecodeFiles({latin});
        } else if (how == "folder") {
            QVERIFY(Drop({QUrl::fromLocalFile(dir.path())}).Dropped);
            // The drop returns before its run has begun, so the test waits until the window is
            // idle again before it looks for the outputs.
            QTRY_VERIFY(Form1->Idle());
            QCOMPARE(ReadFile(folder + "/plain.bin"), std::string("p"));
        } else {
            // The bytes are percent-encoded with the slashes left as they are. The check below
            // makes sure that the address still holds %E9, so that what the window gets is the
            // byte and not a replacement character.
            const QUrl url = QUrl::fromEncoded(
                "file://" + QByteArray::fromStdString(latin).toPercentEncoding("/"));
            QCOMPARE(url.path(QUrl::FullyEncoded).toLatin1(),
                     QByteArray::fromStdString(latin).replace("\xE9", "%E9"));
            QVERIFY(Drop({url}).Dropped);
            QTRY_VERIFY(Form1->Idle());
        }
        // The output is named by the section inside the file, so it has a plain name although its
        // input has not.
        QVERIFY(QFile::exists(dir.filePath("cafe.bin")));
        QCOMPARE(ReadFile(folder + "/cafe.bin"), std::string("c"));
        QCOMPARE(FBoxes.size(), 0);
    }

    void sectionNamesArePlainTextCutInTheMiddle_data() {
        // An empty text under shown marks the name too long for the label, for which the test
        // checks the two ends instead of the exact cut, as that depends on the font.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QByteArray("joystick.jpg") << "joystick.jpg";
        QTest::newRow("an entity") << QByteArray("Tom &amp; Jerry.avi") << "Tom &amp; Jerry.avi";
        QTest::newRow("markup") << QByteArray("<font color=red>Red</font>.avi")
                                << "<font color=red>Red</font>.avi";
        QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9.jpg")
                               << QString::fromUtf8("caf\xC3\xA9.jpg");
        // As the core shows any name: bytes that are no UTF-8 read as Windows-1252.
        QTest::newRow("Latin-1") << QByteArray("caf\xE9.jpg")
                                 << QString::fromUtf8("caf\xC3\xA9.jpg");
        QTest::newRow("longer than the label")
            << QByteArray("A very long name of a film from a poster who likes long names.avi")
            << QString();
    }

    void sectionNamesArePlainTextCutInTheMiddle() {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        const QString full = shown.isEmpty() ? QString::fromUtf8(name) : shown;
        // Called directly, without a run, since the label alone is under test.
        Form1->ShowSectionName(name.toStdString());
        QLabel* label = Form1->Label1;
        if (!shown.isEmpty()) {
            QCOMPARE(label->text(), shown);
        } else {
            // The start and the extension stay in sight.
            QVERIFY2(label->text().startsWith("A very") && label->text().endsWith("names.avi") &&
                         label->text().contains(QChar(0x2026)),
                     qPrintable(label->text()));
            QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
        }
        QCOMPARE(AsShown(label->toolTip()), full);
        // Drawn as a plain-text label with the same settings draws it.
        QLabel plain;
        // The other label is told outright to show plain text and gets the same font, colours,
        // place and size. The pictures can then differ only if the window's label reads the name
        // as markup, as it would with the row that holds a font tag.
        plain.setTextFormat(Qt::PlainText);
        plain.setFont(label->font());
        plain.setPalette(label->palette());
        plain.setAlignment(label->alignment());
        plain.resize(label->size());
        plain.setText(label->text());
        QCOMPARE(Drawn(label), Drawn(&plain));
        // Both the text and the tip have to go, or the tip would still name a file that is no
        // longer being written.
        Form1->ClearSectionName();
        QCOMPARE(label->text(), QString());
        QCOMPARE(label->toolTip(), QString());
    }

    void theErrorBoxWrapsWithinTheScreen_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("wraps");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("short") << "Cannot open file /tmp/a.txt" << false << false;
        // Six hundred letters without a space: the line can be broken nowhere but inside the word.
        QTest::newRow("a long path") << "Cannot open file /" + QString(600, 'x') << true << false;
        QTest::newRow("a long line of words")
            << "Cannot open file /" + QString("a folder ").repeated(60) << true << false;
        QTest::newRow("a 2 MB field")
            << "'" + QString(2'000'000, '7') + "' is not a valid integer value" << true << true;
        // The scroll bar comes beside the text: the lines are broken as the box was sized for.
        QStringList tall;
        // A hundred lines have 99 line feeds, and the test calls a text wrapped when it takes more
        // than 99 + 1 lines. So this row passes as not wrapped as long as no line is broken once
        // the scroll bar takes some of the width.
        for (int part = 1; part <= 100; ++part)
            tall << QString("Cannot open file /tmp/part%1.txt").arg(part);
        QTest::newRow("a tall list of short lines") << tall.join('\n') << false << true;
    }

    void theErrorBoxWrapsWithinTheScreen() {
        QFETCH(QString, message);
        QFETCH(bool, wraps);
        QFETCH(bool, scrolls);
        TBoxSeen box;
        CloseNextBox(box);
        // Called as the program does for an error it caught; it returns after the box was closed,
        // so the record is complete in the next line.
        Application->ShowException(std::runtime_error(message.toStdString()));
        QCOMPARE(box.Count, 1);
        // The whole message is still there as the box's text, even the one of two million digits,
        // of which the screen shows a part.
        QCOMPARE(box.Text, message);
        QCOMPARE(box.Icon, QMessageBox::Critical);
        QVERIFY2(box.Size.width() < box.Screen.width() && box.Size.height() < box.Screen.height(),
                 qPrintable(QString("%1x%2").arg(box.Size.width()).arg(box.Size.height())));
        QVERIFY(box.FitsWidth);
        QVERIFY(box.TextPlaced);
        // A text that scrolls shows half a screen of it at a time.
        if (scrolls)
            QCOMPARE(box.TextHeight, box.Screen.height() / 2);
        // Wrapped: shown in more lines than the message has.
        QCOMPARE(box.Lines > message.count('\n') + 1, wraps);
        // Checked apart from the wrapping, since the rows have each of the cases: a long path
        // wraps without scrolling, and a tall list scrolls without wrapping.
        QCOMPARE(box.Scrolls, scrolls);
    }

    void anErrorInAnEventIsShownInTheErrorBox_data() {
        QTest::addColumn<bool>("standard");
        QTest::addColumn<QString>("text");
        QTest::newRow("an exception") << true << "Cannot open file /x";
        QTest::newRow("anything else thrown") << false << "Unknown error";
    }

    void anErrorInAnEventIsShownInTheErrorBox() {
        QFETCH(bool, standard);
        QFETCH(QString, text);
        // Stands for any part of the program whose event handler fails. The throw comes from the
        // handling of an event, so it passes through the application's delivery of events and not
        // directly to the test.
        class TThrower : public QObject {
          public:
            bool Standard = true;

          protected:
            bool event(QEvent* event) override {
                // Other events go on to QObject, so that just the one sent below throws.
                if (event->type() != QEvent::User)
                    return QObject::event(event);
                if (Standard)
                    throw std::runtime_error("Cannot open file /x");
                // A number is no std::exception and has no message, so the box can give nothing
                // better than a general text.
                throw 1;
            }
        } thrower;
        thrower.Standard = standard;
        TBoxSeen box;
        CloseNextBox(box);
        QEvent event(QEvent::User);
        // The test goes on after this call, which shows that the exception ended in the
        // application and did not come out of sendEvent.
        QCoreApplication::sendEvent(&thrower, &event);
        QCOMPARE(box.Count, 1);
        QCOMPARE(box.Text, text);
        QCOMPARE(box.Icon, QMessageBox::Critical);
        QCOMPARE(box.Parent, Form1);
    }

    void anErrorWhileTheBoxIsOpenGoesToTheConsole() {
        std::string console;
        bool firstOpen = false;
        WhenModal<QMessageBox>([&, this](QMessageBox* first) {
            // Only a second box, which must not come, is left to close.
            CloseEveryBox();
            // Runs inside the answer to the first box, so that box is still open. The second error
            // has to return at once with its text on the standard error; a second box would wait
            // for an answer over the first one.
            console = StandardError(
                [] { Application->ShowException(std::runtime_error("Cannot open file /y")); });
            // Noted after the second error, to show that it neither closed nor replaced the first
            // box.
            firstOpen = first->isVisible();
            first->button(QMessageBox::Ok)->click();
        });
        Application->ShowException(std::runtime_error("Cannot open file /x"));
        QVERIFY(firstOpen);
        QCOMPARE(FBoxes.size(), 0);
        QCOMPARE(console, std::string("Cannot open file /y\n"));
        // The next error, once the box is closed, has a box of its own.
        delete std::exchange(FBoxCloser, nullptr);
        // The timer that closes every box was deleted just before. It would race with CloseNextBox
        // for this box, and the record would then go to the wrong place.
        TBoxSeen next;
        CloseNextBox(next);
        Application->ShowException(std::runtime_error("Cannot open file /z"));
        QCOMPARE(next.Count, 1);
        QCOMPARE(next.Text, QString("Cannot open file /z"));
    }

    void anErrorAfterTheWindowIsClosedHasABoxOfItsOwn() {
        // The program would end once its last window closed; the suite goes on instead.
        QApplication::setQuitOnLastWindowClosed(false);
        // The window is hidden but not deleted, so Form1 still points to it. The box must not take
        // a hidden window as its parent, which the last check sees as null.
        Form1->close();
        TBoxSeen box;
        CloseNextBox(box);
        Application->ShowException(std::runtime_error("Cannot open file /x"));
        // Put back before the checks, as a failed one would return and leave the setting changed
        // for the rest of the suite.
        QApplication::setQuitOnLastWindowClosed(true);
        QCOMPARE(box.Count, 1);
        QCOMPARE(box.Parent, nullptr);
    }

    void everyBoxBelongsToTheMainWindow() {
        // A run started from the keyboard.
        TBoxSeen fromKeys;
        ChooseFiles(FDir.path(), {"missing.txt"});
        CloseNextBox(fromKeys);
        QTest::keyClick(Form1, Qt::Key_D, Qt::AltModifier);
        // Waits for the box, because the click that Alt+D makes comes a moment after the key.
        QTRY_COMPARE(fromKeys.Count, 1);
        QCOMPARE(fromKeys.Parent, Form1);
        QVERIFY(fromKeys.HasIcon);
        // An error while another window of the program is the active one.
        QWidget other;
        other.show();
        other.activateWindow();
        // The other window has to be the active one when the error comes; otherwise the main
        // window would be the natural parent anyway and the check would prove nothing.
        QVERIFY(QTest::qWaitForWindowActive(&other));
        TBoxSeen meanwhile;
        CloseNextBox(meanwhile);
        Application->ShowException(std::runtime_error("Cannot open file /x"));
        QCOMPARE(meanwhile.Count, 1);
        QCOMPARE(meanwhile.Parent, Form1);
        // The program's icon on all its windows, not only the main one.
        QVERIFY(!QApplication::windowIcon().isNull());
    }

    void damageIsListedInOneBox_data() {
        QTest::addColumn<int>("damaged");
        QTest::newRow("one") << 1;
        QTest::newRow("twenty") << 20;
        QTest::newRow("twenty-one") << 21;
        QTest::newRow("twenty-five") << 25;
        QTest::newRow("all thirty") << 30;
    }

    void damageIsListedInOneBox() {
        QFETCH(int, damaged);
        // Thirty parts of 100 bytes, the first ones with the wrong CRC-32, as the run reports them.
        std::vector<TCheck> checks;
        for (int part = 1; part <= 30; ++part) {
            // The reference is used up to the end of this pass and no further, as the next entry
            // may move the whole vector.
            TCheck& check = checks.emplace_back(TCheck{"joystick.jpg", part, false, {}});
            if (part <= damaged)
                check.Problems = {
                    {.Kind = TFact::CrcMismatch, .Found = 0x1a2b3c4d, .Expected = 0xaca76043}};
            // Offsets count from 0 and the end is the first byte after the part: part 3 covers 200
            // to 300. Parts that touch and share a state are then joined into one range of the
            // strip.
            check.Begin = (part - 1) * 100;
            check.End = part * 100;
            check.Total = 30;
            check.FileSize = 3000;
        }
        CloseEveryBox();
        Form1->ShowDamage(checks);
        QCOMPARE(FBoxes.size(), 1);
        const TBoxSeen& box = FBoxes.first();
        QCOMPARE(box.Title, QString("Quarlin"));
        QCOMPARE(box.Icon, QMessageBox::Warning);
        QCOMPARE(box.Parent, Form1);
        // What the user sees first, and alone, is the file's verdict, however many parts it has.
        const QString verdict = QString("joystick.jpg: %1 of 30 parts damaged").arg(damaged);
        QCOMPARE(box.Text, verdict);
        // The details lay the box out anew: the text keeps its place beside the icon.
        QVERIFY(box.TextPlaced);
        // Every damaged section's line is in the details, to scroll and copy.
        QStringList lines;
        for (int part = 1; part <= damaged; ++part)
            lines << QString("joystick.jpg, part %1: CRC-32 is 1a2b3c4d, the trailer says aca76043")
                         .arg(part);
        // The details may end with a line feed, so empty pieces are left out of the comparison.
        QCOMPARE(box.Details.split('\n', Qt::SkipEmptyParts), lines);
        // Its strip: the damaged parts, then the sound ones, as the summary has them, read out as
        // its verdict.
        std::vector<TByteRange> ranges{{0, damaged * 100, TRangeState::Damaged}};
        if (damaged < 30)
            ranges.push_back({damaged * 100, 3000, TRangeState::Verified});
        // With 20 damaged parts the ranges are 0 to 2000 damaged and 2000 to 3000 verified; with
        // 30 there is one range over the whole file.
        QCOMPARE(box.Strips, QList<std::vector<TByteRange>>{ranges});
        QCOMPARE(box.Strips[0], Summarise(checks)[0].Ranges);
        QCOMPARE(box.StripNames, QStringList{verdict});
        QVERIFY(box.StripsPlaced);
        QVERIFY(box.LinesDrawn);
        // One file has one line in the box, and this one is short enough for a single row.
        QCOMPARE(box.Lines, 1);
        // The order of the words is by state and not by place: verified comes first although the
        // strip begins with the damaged part. A state that the strips do not show has no entry.
        const QStringList legend =
            damaged < 30 ? QStringList{"verified", "damaged"} : QStringList{"damaged"};
        QCOMPARE(box.Legend, legend);
    }

    void theBoxGivesTheWholeFilesBeforeTheirParts() {
        // Twenty-four parts of thirty with the wrong CRC-32, and the last six missing; beside it
        // another file without its second part.
        const std::string data = RandomBytes(3000, 9);
        std::string text;
        QStringList parts;
        for (int part = 1; part <= 24; ++part) {
            TPostStyle style;
            style.Part = part;
            // The part's first byte counted from 1, as the format has it, while the data is cut
            // from offset 0. Part 24 begins at 2301 and ends at 2400, so what is missing starts at
            // 2401.
            style.Begin = (part - 1) * 100 + 1;
            style.Total = 30;
            style.Crc = "00000001";
            const std::string bytes = data.substr((part - 1) * 100, 100);
            text += YEncodePost("big.bin", bytes, 3000, style);
            // The sum found is computed from the same bytes, and the trailer's is a wrong one
            // given by the style, so each expected line has both values.
            parts << QString(
                         "big.bin, part %1, from big.txt: CRC-32 is %2, the trailer says 00000001")
                         .arg(part)
                         .arg(QString::fromStdString(Crc32Hex(bytes)));
        }
        Write("big.txt", text);
        // The first of two parts with one of the file's two bytes, so exactly byte 2 is missing.
        TPostStyle half;
        half.Part = 1;
        half.Total = 2;
        Write("small.txt", YEncodePost("small.bin", "s", 2, half));
        // Copies the default locale, to be set again after the run and before the checks, which
        // may return early. The English one is set so that the thousands separator in the expected
        // texts does not depend on the machine.
        const QLocale locale;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        CloseEveryBox();
        Form1->DecodeFiles({Path("big.txt").toStdString(), Path("small.txt").toStdString()});
        QLocale::setDefault(locale);
        const QString missing =
            "bytes 2,401–3,000 of 3,000 are missing (parts 25, 26, 27, 28, 29 and 30 of 30)";
        const QStringList whole{"big.bin: " + missing,
                                "small.bin: byte 2 of 2 is missing (part 2 of 2)"};
        QCOMPARE(FBoxes.size(), 1);
        // The box shows each file's verdict, the one that is mostly missing included; the details
        // have the whole files' lines, then every part's.
        QCOMPARE(FBoxes[0].Text.split('\n'),
                 (QStringList{"big.bin: 24 of 30 parts damaged; " + missing, whole[1]}));
        QCOMPARE(FBoxes[0].Details.split('\n'), whole + parts);
        const auto damaged = TRangeState::Damaged, missed = TRangeState::Missing;
        // The strips count from 0 with an open end, and the text counts from 1 with both ends in:
        // 2400 to 3000 here is "bytes 2,401–3,000" there. The 24 damaged parts are one range, as
        // they follow each other.
        QCOMPARE(FBoxes[0].Strips,
                 (QList<std::vector<TByteRange>>{{{0, 2400, damaged}, {2400, 3000, missed}},
                                                 {{0, 1, TRangeState::Verified}, {1, 2, missed}}}));
        QCOMPARE(FBoxes[0].Legend, (QStringList{"verified", "damaged", "missing"}));
    }

    void aStripShowsARangeOfOneByte_data() {
        QTest::addColumn<qint64>("at");
        QTest::addColumn<int>("state");
        QTest::newRow("missing, first") << qint64(0) << int(TRangeState::Missing);
        QTest::newRow("damaged, within") << qint64(500000) << int(TRangeState::Damaged);
        QTest::newRow("missing, last") << qint64(999999) << int(TRangeState::Missing);
    }
    void aStripShowsARangeOfOneByte() {
        QFETCH(qint64, at);
        QFETCH(int, state);
        const auto sound = TRangeState::Verified;
        // The ranges have to cover the million bytes without a gap and without an empty one, so
        // the sound range before or after is left out when the single byte is the first or the
        // last.
        std::vector<TByteRange> ranges;
        if (at > 0)
            ranges.push_back({0, at, sound});
        ranges.push_back({at, at + 1, TRangeState(state)});
        if (at + 1 < 1000000)
            ranges.push_back({at + 1, 1000000, sound});
        // The two strips differ in one byte only. At 200 pixels for 1,000,000 bytes a pixel stands
        // for 5000 of them, so the byte would be a 5000th of a pixel wide if it were drawn to
        // scale.
        TByteStrip gap(ranges, 1000000), whole({{0, 1000000, sound}}, 1000000);
        for (TByteStrip* strip : {&gap, &whole})
            strip->resize(200, 14);
        // Two pixels wide, wherever it lies.
        const QImage drawn = Drawn(&gap), plain = Drawn(&whole);
        int columns = 0;
        // Counts the columns in which the two pictures differ at any height. This finds the mark
        // wherever it lies and also shows that nothing else in the strip has moved.
        for (int x = 0; x < drawn.width(); ++x) {
            bool differs = false;
            for (int y = 0; y < drawn.height(); ++y)
                differs = differs || drawn.pixel(x, y) != plain.pixel(x, y);
            columns += differs ? 1 : 0;
        }
        QCOMPARE(columns, 2);
    }

    void eachStateLooksApartEvenWithoutColour() {
        QList<QImage> looks;
        // The states are optional so that bytes without a check can go through the same loop: they
        // are no state but an empty list of ranges.
        for (const std::optional<TRangeState> state :
             {std::optional(TRangeState::Verified), std::optional(TRangeState::SetVerified),
              std::optional(TRangeState::Repaired), std::optional(TRangeState::Damaged),
              std::optional(TRangeState::Missing), std::optional<TRangeState>()}) {
            TByteStrip swatch(
                state ? std::vector<TByteRange>{{0, 1, *state}} : std::vector<TByteRange>{}, 1);
            swatch.resize(24, 14);
            // Turned to grey so that what remains is brightness and pattern, which is what someone
            // who does not see the colours has to go by.
            looks << Drawn(&swatch).convertToFormat(QImage::Format_Grayscale8);
        }
        // Each pair is compared once, which makes 15 pairs for six pictures.
        for (qsizetype a = 0; a < looks.size(); ++a)
            for (qsizetype b = a + 1; b < looks.size(); ++b)
                QVERIFY2(looks[a] != looks[b], qPrintable(QString("%1 and %2").arg(a).arg(b)));
        // The pattern alone, where each pixel is of the fill or not, differs for each state the
        // run finds, so that it tells them apart in any colours; bytes no check covered are the
        // strip's plain ground.
        QList<QImage> patterns;
        // The last picture, of bytes without a check, is left out here: it has no pattern to be
        // told by. That leaves five pictures and ten pairs.
        for (const QImage& look : looks.mid(0, 5)) {
            QImage pattern(look.size(), QImage::Format_Mono);
            // The fill is the commonest grey.
            QMap<QRgb, int> counts;
            for (int y = 0; y < look.height(); ++y)
                for (int x = 0; x < look.width(); ++x)
                    ++counts[look.pixel(x, y)];
            // The pairs are compared by their count, so the result is the grey that covers the
            // most pixels. Against it a hatched swatch keeps its lines as set pixels, whatever the
            // two greys are.
            const QRgb fill =
                std::max_element(counts.keyValueBegin(), counts.keyValueEnd(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; })
                    ->first;
            for (int y = 0; y < look.height(); ++y)
                for (int x = 0; x < look.width(); ++x)
                    pattern.setPixel(x, y, look.pixel(x, y) == fill ? 0 : 1);
            patterns << pattern;
        }
        for (qsizetype a = 0; a < patterns.size(); ++a)
            for (qsizetype b = a + 1; b < patterns.size(); ++b)
                QVERIFY2(patterns[a] != patterns[b],
                         qPrintable(QString("%1 and %2").arg(a).arg(b)));
    }

    void theDamageBoxPicturesTwentyFilesAndCountsTheRest() {
        // Twenty-five files of one section each, the wrong CRC-32 in every one, and a long name
        // without a space.
        std::vector<TCheck> checks;
        QStringList verdicts, lines;
        for (int k = 1; k <= 25; ++k) {
            const std::string name = std::string(200, 'n') + std::to_string(k) + ".bin";
            // A file of one section has the part number 0. It gets a length of 10 below, so that
            // it has bytes to draw a strip for.
            TCheck& check = checks.emplace_back(
                TCheck{name, 0, false, {{.Kind = TFact::CrcMismatch, .Found = 1, .Expected = 2}}});
            check.End = 10;
            verdicts << QString::fromStdString(name) + ": damaged";
            lines << QString::fromStdString(name) +
                         ": CRC-32 is 00000001, the trailer says 00000002";
        }
        CloseEveryBox();
        Form1->ShowDamage(checks);
        QCOMPARE(FBoxes.size(), 1);
        const TBoxSeen& box = FBoxes.first();
        // Twenty verdicts and the remaining five as a number: 25 files in 21 lines. The details
        // further down are not shortened.
        QCOMPARE(box.Text.split('\n'), verdicts.mid(0, 20) + QStringList{"and 5 more files"});
        QCOMPARE(box.Strips.size(), 20);
        QCOMPARE(box.StripNames, verdicts.mid(0, 20));
        QVERIFY(box.StripsPlaced);
        QVERIFY(box.FitsWidth);
        QVERIFY(box.LinesDrawn);
        // The 20 verdicts and the line that counts the rest would take 21 rows if none were
        // broken. More rows than that show that the long names were broken although they have no
        // space.
        QVERIFY(box.Lines > 21);
        QCOMPARE(box.Details.split('\n'), lines);
        // Within the screen, its lines broken inside the names, the text clear of the buttons.
        QVERIFY2(box.Size.width() < box.Screen.width() && box.Size.height() < box.Screen.height(),
                 qPrintable(QString("%1x%2").arg(box.Size.width()).arg(box.Size.height())));
        QVERIFY(box.TextPlaced);
    }

    void theDamageBoxLaysItsLinesOutInItsOwnFont() {
        const std::vector<TCheck> checks{{"a.bin", 0, false, {{.Kind = TFact::TrailerMissing}}}};
        // Built before the font is changed, so the box has to lay out its lines as it is shown and
        // not once and for all in its constructor.
        TDamageBox box(checks, {}, nullptr, {}, "a.bin: the trailer is missing", {}, Form1);
        QFont large = box.font();
        large.setPixelSize(40);
        box.setFont(large);
        int height = 0;
        WhenModal<TDamageBox>([&height](TDamageBox* shown) {
            // Taken while the box is open, when the label has its final height. A row of 40 pixel
            // letters does not fit the height that the usual font of 11 pixels would give it.
            height = shown->findChild<QWidget*>("DamageList")->findChild<QLabel*>()->height();
            shown->button(QMessageBox::Ok)->click();
        });
        box.exec();
        QVERIFY2(height >= QFontMetrics(large).height(), qPrintable(QString::number(height)));
    }

    void theDamageBoxTakesEnterAndEscapeAsAnyBox_data() {
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("OK alone") << QStringList{};
        QTest::newRow("Reparar") << QStringList{"&Reparar"};
        QTest::newRow("Reparar and Extreure") << QStringList{"&Reparar", "&Extreure"};
    }
    void theDamageBoxTakesEnterAndEscapeAsAnyBox() {
        QFETCH(QStringList, actions);
        const std::vector<TCheck> checks{{"a.bin", 0, false, {{.Kind = TFact::TrailerMissing}}}};
        // Two new boxes are made for each key, so that neither carries over a default button or a
        // result from the one before.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            // What the key chose in a box of these buttons, or "stayed" where it chose none.
            const auto answer = [key](QMessageBox* box) {
                // The starting value stands for a key that pressed nothing, as Escape does in a
                // box where Qt finds no button to press for it. The box is then still open and is
                // closed with OK, which does not count as its answer.
                QString chosen = "stayed";
                WhenModal<QMessageBox>([key, &chosen](QMessageBox* shown) {
                    QTest::keyClick(shown, key);
                    if (shown->isVisible())
                        shown->button(QMessageBox::Ok)->click();
                    else
                        chosen = shown->clickedButton() ? shown->clickedButton()->text() : "none";
                });
                box->exec();
                return chosen;
            };
            // An ordinary message box with the same buttons is the measure, so the test does not
            // have to state what Qt does with Escape for each set of buttons.
            TMessageBox plain(QMessageBox::Warning, "Quarlin", "a.bin: damaged", Form1);
            TDamageBox damage(checks, {}, nullptr, {}, "a.bin: the trailer is missing", {}, Form1);
            for (const QString& action : actions) {
                plain.addButton(action, QMessageBox::AcceptRole);
                damage.addButton(action, QMessageBox::AcceptRole);
            }
            const QString chosen = answer(&damage);
            QCOMPARE(chosen, answer(&plain));
            // Enter is OK, never a repair.
            if (key == Qt::Key_Return)
                QCOMPARE(chosen, QString("OK"));
        }
    }

    void theLegendTakesEveryStateInRowsNoWiderThanTheStrips() {
        // a.bin: its first 1000 bytes of an earlier run, then a sound part, a damaged one and one
        // missing; b.bin repaired and c.bin vouched for by their set.
        std::vector<TCheck> checks;
        // Parts 2 and 3 of a file of 4000 bytes cover 1000 to 3000, the second of them damaged.
        // The entry for the whole file below adds 3000 to 4000 as missing. Nothing speaks of 0 to
        // 1000, which is how the state of bytes not checked comes in.
        for (const int part : {2, 3}) {
            TCheck& check = checks.emplace_back(TCheck{"a.bin", part, false, {}});
            if (part == 3)
                check.Problems = {{.Kind = TFact::TrailerMissing}};
            check.Begin = (part - 1) * 1000;
            check.End = part * 1000;
            check.FileSize = 4000;
        }
        checks.push_back({"a.bin",
                          0,
                          true,
                          {{.Kind = TFact::BytesMissing, .Size = 4000, .Gaps = {{3000, 4000}}}}});
        TRecoverySetReport set;
        // The two files come from the run and are named by the set as well. The set's word,
        // repaired or verified, is what their strips then show in place of the run's own finding.
        for (const auto& [name, says] : {std::pair{"b.bin", TRecoveryLine::Repaired},
                                         std::pair{"c.bin", TRecoveryLine::Verified}}) {
            TCheck& check = checks.emplace_back(TCheck{name, 0, false, {}});
            check.End = 10;
            TRecoveryFile& file = set.Files.emplace_back();
            file.Name = name;
            file.FromRun = true;
            file.Says = says;
            file.Found.Length = 10;
        }
        // The first list holds problems met with the sets as a whole, none here, and the second
        // the sets themselves.
        const TRecoveryReport recovery{{}, {set}};
        TDamageBox box(checks, {}, &recovery, {}, "a.bin: the trailer is missing", {}, Form1);
        QStringList words;
        int rows = 0;
        bool packed = true;
        WhenModal<TDamageBox>([&](TDamageBox* shown) {
            const int width = shown->Strips().first()->width();
            const auto* legend = shown->findChild<QWidget*>("DamageLegend");
            QRect before;
            // The direct children are the legend's entries, each with its swatch and its word. A
            // search through all levels would return the parts of the entries too.
            for (QWidget* entry : legend->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                words << entry->findChild<QLabel*>()->text();
                const QRect at = entry->geometry();
                // Each one at the start of its row or close after the one before it.
                const bool newRow = rows == 0 || at.y() > before.y();
                rows += newRow ? 1 : 0;
                // An entry has to be as wide as it asks for, end before the strips' right edge,
                // and begin at the left edge in a new row or less than 20 pixels after the entry
                // before it. An entry stretched over a grid column would fail the first of these.
                packed = packed && at.width() == entry->sizeHint().width() && at.right() < width &&
                         at.x() < (newRow ? 1 : before.right() + 20);
                before = at;
            }
            shown->button(QMessageBox::Ok)->click();
        });
        box.exec();
        QCOMPARE(words, (QStringList{"verified", "verified by its recovery set", "repaired",
                                     "damaged", "missing", "not checked"}));
        // Each entry as wide as its word, in more than one row here, none past the strips' end.
        QVERIFY(packed);
        // Makes sure that the words needed a second row in this box, as the rules about rows would
        // otherwise not have been tried.
        QVERIFY(rows > 1);
    }

    void theDamageBoxGivesTheLinesOfNoFileAroundTheFiles() {
        // Four reports: an input with a note of its own, a file with a note, one with nothing to
        // tell, and one with a note that covers just half of it. The third, sound.bin, must not
        // appear in the box at all.
        std::vector<TCheck> checks{
            {"in2.txt",
             0,
             false,
             {},
             {{.Kind = TFact::NameTaken, .Name = "a (2).bin", .Other = "a.bin"}},
             true},
            {"rose.jpg", 0, false, {}, {{.Kind = TFact::DotStuffingUndone}}},
            {"sound.bin", 0, false, {}},
            {"short.bin", 0, false, {}, {{.Kind = TFact::ReplacesCopy}}}};
        checks[1].End = checks[2].End = 10;
        // Checked to byte 50 of 100, so the second half has no state and brings in the legend's
        // last word.
        checks[3].End = 50;
        checks[3].FileSize = 100;
        TRecoverySetReport set;
        // The totals that the set's line is made of: 3 damaged slices, and 3 + 5 = 8 slices in the
        // two files below. Four recovery slices are more than the three needed, so a repair is
        // possible.
        set.DamagedSlices = 3;
        set.RecoverySlices = 4;
        set.MaxRebuild = 32768;
        set.Damaged = set.CanRepair = true;
        set.Par2Files = {"movie.par2"};
        // Filled completely before the next entry is added, as adding one may move the vector and
        // leave this reference pointing nowhere.
        TRecoveryFile& lost = set.Files.emplace_back();
        lost.Name = "other.bin";
        lost.Outcome = TFileOutcome::Missing;
        lost.Says = TRecoveryLine::Mendable;
        lost.Found = {.Name = "other.bin", .Outcome = TFileOutcome::Missing, .Slices = 3};
        lost.Found.Exists = false;
        TRecoveryFile& fine = set.Files.emplace_back();
        fine.Name = "fine.bin";
        fine.Says = TRecoveryLine::Verified;
        fine.Found.Slices = 5;
        const TRecoveryReport recovery{
            {{.Kind = TFact::Message, .Text = "movie.par2: the file is cut short"}}, {set}};
        // The lines about the stopped run, the recovery report, the lines about archives and the
        // details are handed in apart, and the box puts them in order around the files. The
        // details are shown as given.
        TDamageBox box(checks, {"Stopped at your request in in1.txt"}, &recovery,
                       {"movie.7z is damaged: repair first"}, "every line", {}, Form1);
        TBoxSeen seen;
        CloseNextBox(seen);
        box.exec();
        // What stopped the run and the inputs' notes first, then the files that have something to
        // tell, the sets' problems, the set's files the run did not write, the set, the archives.
        QCOMPARE(seen.Text.split('\n'),
                 (QStringList{"Stopped at your request in in1.txt",
                              "in2.txt: a.bin already exists; written as a (2).bin",
                              "rose.jpg: verified", "short.bin: verified",
                              "movie.par2: the file is cut short",
                              "other.bin: missing, 4 recovery slices found: can be repaired",
                              "recovery set movie.par2: 3 of 8 slices damaged, 4 recovery slices "
                              "found: can be repaired",
                              "movie.7z is damaged: repair first"}));
        QCOMPARE(seen.Details, QString("every line"));
        const auto sound = TRangeState::Verified;
        // Two strips for the two files named as verified. A file that the run did not write, such
        // as other.bin, has a line but no strip.
        QCOMPARE(seen.Strips, (QList<std::vector<TByteRange>>{{{0, 10, sound}}, {{0, 50, sound}}}));
        // The end of short.bin that no check covered.
        QCOMPARE(seen.Legend, (QStringList{"verified", "not checked"}));
    }

    void aRunShowsWhatItFoundDamagedWhenItEnds_data() {
        QTest::addColumn<QList<QByteArray>>("inputs");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("details"); // each box's
        QTest::addColumn<QStringList>("outputs");
        const std::string data = "some bytes of a file";
        TPostStyle wrongCrc;
        wrongCrc.Crc = "00000000";
        const std::string good = YEncodeSection("good.bin", data, data.size());
        const std::string bad = YEncodePost("bad.bin", data, data.size(), wrongCrc);
        // Cut right before the trailer, so the data is complete and just the sum and size that
        // would confirm it are missing.
        const std::string cut = good.substr(0, good.rfind("=yend"));
        const auto badLine = [&data](const std::string& input) {
            return QString::fromStdString("bad.bin, from " + input + ": CRC-32 is " +
                                          Crc32Hex(data) + ", the trailer says 00000000");
        };
        QTest::newRow("all well") << QList<QByteArray>{QByteArray::fromStdString(good)}
                                  << QStringList{} << QStringList{} << QStringList{"good.bin"};
        // Each damaged file's verdict, and the section's own line in the details.
        QTest::newRow("a checksum that does not match")
            << QList<QByteArray>{QByteArray::fromStdString(good), QByteArray::fromStdString(bad)}
            << QStringList{"W bad.bin: damaged"} << QStringList{badLine("in2.txt")}
            << QStringList{"bad.bin", "good.bin"};
        QTest::newRow("a cut-off article")
            << QList<QByteArray>{QByteArray::fromStdString(cut)}
            << QStringList{"W good.bin: damaged"}
            << QStringList{"good.bin, from in1.txt: the trailer is missing: the article is cut off"}
            << QStringList{"good.bin"};
        // The error box first, as the run ends, then what was found before the error.
        QTest::newRow("damage, then an error")
            << QList<QByteArray>{QByteArray::fromStdString(bad),
                                 "=ybegin line=128 size=x name=broken.bin\r\n",
                                 QByteArray::fromStdString(good)}
            << QStringList{"C 'x' is not a valid integer value (size= in in2.txt, line 1)",
                           "W bad.bin: damaged"}
            << QStringList{"", badLine("in1.txt")} << QStringList{"bad.bin"};
        // The first input is no article, and the second's file takes its name: it is left alone.
        const QString taken = "in2.txt: in1.txt already exists; written as in1 (2).txt";
        QTest::newRow("a name that is taken")
            << QList<QByteArray>{"no article here\r\n",
                                 QByteArray::fromStdString(YEncodeSection("in1.txt", data, 20))}
            << QStringList{"W " + taken} << QStringList{taken} << QStringList{};
    }

    // The inputs are named in1.txt, in2.txt and so on, in the order of the row, since the expected
    // texts name them.
    void aRunShowsWhatItFoundDamagedWhenItEnds() {
        QFETCH(QList<QByteArray>, inputs);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, details);
        QFETCH(QStringList, outputs);
        QTemporaryDir dir;
        QStringList names;
        for (qsizetype i = 0; i < inputs.size(); ++i) {
            names << QString("in%1.txt").arg(i + 1);
            WriteFile(dir.filePath(names.last()).toStdString(), inputs[i].toStdString());
        }
        CloseEveryBox();
        ChooseFiles(dir.path(), names);
        ClickButton();
        HandlePosted();
        QStringList shown, detailed;
        for (const TBoxSeen& box : FBoxes) {
            // The letter before the text stands for the icon, W for a warning and C for an error,
            // so that a single list compares the kind, the text and the order of the boxes.
            shown << QString(box.Icon == QMessageBox::Warning ? "W " : "C ") + box.Text;
            detailed << box.Details;
            QCOMPARE(box.Title, QString("Quarlin"));
            QCOMPARE(box.Parent, Form1);
        }
        QCOMPARE(shown, boxes);
        QCOMPARE(detailed, details);
        // Only names that end in .bin are listed. In the row about a taken name the output ends in
        // .txt, so the list is empty there although a file was written.
        QCOMPARE(QDir(dir.path()).entryList({"*.bin"}, QDir::Files, QDir::Name), outputs);
        // With nothing to report no box may come, so the number of boxes stays what it was.
        Form1->ShowDamage({});
        QCOMPARE(FBoxes.size(), boxes.size());
    }

    void aLongSectionKeepsTheWindowAnswering() {
        // Reads of 64 KiB that take 60 ms each, as on a slow network share: about half a second in
        // one section, during which the window goes on handling its events.
        Write("slow.txt", YEncodeSection("slow.bin", RandomBytes(512 << 10, 4), 512 << 10));
        // In force for as long as the object lives, and for the file of that name. The section is
        // a little over 524288 bytes when encoded, which takes at least 8 reads of 65536 bytes, so
        // about 8 times 60 ms.
        TSlowFiles slow("slow.txt");
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] {
            // Counted while the section's name is in the label, so the time before and after it
            // does not help to pass.
            if (Form1->Label1->text() == "slow.bin")
                ++ticks;
        });
        ticker.start(10);
        ChooseFiles(FDir.path(), {"slow.txt"});
        ClickButton();
        QCOMPARE(Read("slow.bin").size(), std::size_t(512 << 10));
        // Only once at its start without the pulse.
        QVERIFY2(ticks >= 4, qPrintable(QString::number(ticks)));
    }

    void theBarFollowsTheBytesReadWithinOneFile() {
        Write("slow.txt", YEncodeSection("slow.bin", RandomBytes(512 << 10, 4), 512 << 10));
        TSlowFiles slow("slow.txt");
        ChooseFiles(FDir.path(), {"slow.txt"});
        StartSampling();
        ClickButton();
        StopSampling();
        QList<int> values;
        for (const TRunState& state : FStates)
            values << state.Position;
        // Rising steps between empty and full, all within the one section.
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        // Three steps strictly between 0 and 100 are asked for, fewer than the reads would allow,
        // so that a slow or busy machine still passes.
        QVERIFY2(std::count_if(values.begin(), values.end(),
                               [](int value) { return value > 0 && value < 100; }) >= 3,
                 qPrintable(QString::number(values.size())));
        // At the end the bar is set back to empty; that it reached the full mark is a matter of
        // the states sampled before.
        QCOMPARE(Form1->ProgressBar1->value(), 0);
        QVERIFY(BarIsStill(Form1->ProgressBar1));
    }

    void theBarMovesThroughOneTextFileOfManyParts() {
        // Forty parts in one input, each decoded in far less time than the run's pulses are apart,
        // as a long post's parts are on any machine: the bar steps as each part starts.
        const std::string data = RandomBytes(40 * 1000, 8);
        std::string text;
        std::vector<std::size_t> starts;
        for (int part = 1; part <= 40; ++part) {
            // The place of each header is noted before the part is added, as the length so far is
            // where the new part begins.
            starts.push_back(text.size());
            text += YEncodeSection("many.bin", data.substr((part - 1) * 1000, 1000), data.size(),
                                   part, (part - 1) * 1000 + 1);
        }
        Write("many.txt", text);
        ChooseFiles(FDir.path(), {"many.txt"});
        StartSampling();
        ClickButton();
        StopSampling();
        QVERIFY(Read("many.bin") == data);
        QList<int> shown;
        // The final state has no name and a full bar, so it is kept out of the steps and checked
        // by itself at the end.
        for (const TRunState& state : FStates)
            if (state.Label == "many.bin")
                shown << state.Position;
        QVERIFY(std::is_sorted(shown.begin(), shown.end()));
        // Every part's start among them; a slow moment may add a pulse's step between two.
        for (const std::size_t start : starts) {
            // Forty parts of equal size put their starts about 2.5 per cent apart, so each start
            // has a whole number of its own and a part that did not move the bar would be noticed.
            const int expected = Share(HeaderEnd(text, start), text.size());
            QVERIFY2(shown.contains(expected),
                     qPrintable(QString("%1 not among %2 steps").arg(expected).arg(shown.size())));
        }
        QCOMPARE(FStates.last(), (TRunState{"", 100, 100, true}));
    }

    void escapeAsksWhetherToStop_data() {
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("told");
        // The first input holds the first 512 x 1024 = 524288 bytes of 525288. What the second one
        // would have brought is bytes 524289 to 525288, a thousand in all.
        const QString missing = "held.bin: bytes 524.289–525.288 of 525.288 are missing";
        QTest::newRow("stopped")
            << true << QStringList{"stop1.txt", "stop2.txt"}
            << "Stopped at your request in stop1.txt\nNot decoded: stop2.txt\n" + missing;
        QTest::newRow("stopped in the last input")
            << true << QStringList{"stop1.txt"}
            << "Stopped at your request in stop1.txt\n" + missing;
        QTest::newRow("going on") << false << QStringList{"stop1.txt", "stop2.txt"} << QString();
    }
    void escapeAsksWhetherToStop() {
        QFETCH(bool, stop);
        QFETCH(QStringList, inputs);
        QFETCH(QString, told);
        // The rows use the same names in the same folder. An output left by the row before would
        // be taken for one of this run.
        for (const char* name : {"held.bin", "stop.bin"})
            QFile::remove(Path(name));
        const std::string data = RandomBytes((512 << 10) + 1000, 6);
        // Two sections in the first input: the one being written when the key is pressed, which
        // has to be finished, and one after it, which must not be begun once the run is stopped.
        Write("stop1.txt", YEncodeSection("held.bin", data.substr(0, 512 << 10), data.size(), 1) +
                               YEncodeSection("stop.bin", "b", 1));
        Write("stop2.txt",
              YEncodeSection("held.bin", data.substr(512 << 10), data.size(), 2, (512 << 10) + 1));
        TSlowFiles slow("stop1.txt");
        // The locale's thousands separator in the box's counts of bytes.
        const QLocale locale;
        // Gives 524.289 with a point, in whichever locale the suite runs. The language of the
        // texts is another matter and does not change with it.
        QLocale::setDefault(QLocale(QLocale::Catalan, QLocale::Spain));
        // Esc during the section until it has asked: once to stop, and to go on, once more after
        // the first No. A press while the window still takes an answer asks nothing, so it is
        // pressed again.
        QString question;
        int questions = 0;
        QTimer escape;
        connect(&escape, &QTimer::timeout, this, [&] {
            // The press is aimed at the window and not at a question already open, which Escape
            // would answer. The limit is one question when stopping and two when going on, so the
            // second shows that a No does not end the asking for good.
            if (Form1->Label1->text() == "held.bin" && questions < (stop ? 1 : 2) &&
                !QApplication::activeModalWidget())
                QTest::keyClick(Form1, Qt::Key_Escape);
        });
        escape.start(10);
        // The question, answered; then any box after it, closed.
        TBoxSeen box;
        QTimer answer;
        AnswerEach<QMessageBox>(answer, [&](QMessageBox* shown) {
            // Only the question has a Yes button, so the box that tells what was stopped takes the
            // other branch and is recorded.
            if (shown->button(QMessageBox::Yes)) {
                question = shown->text();
                ++questions;
                shown->button(stop ? QMessageBox::Yes : QMessageBox::No)->click();
            } else {
                Record(box, shown);
                shown->button(QMessageBox::Ok)->click();
            }
        });
        ChooseFiles(FDir.path(), inputs);
        ClickButton();
        // Idle again, Esc asks nothing.
        QTest::keyClick(Form1, Qt::Key_Escape);
        HandlePosted();
        QLocale::setDefault(locale);
        QCOMPARE(question, QString("Stop decoding? The section being written is finished first, "
                                   "and the files are completed as they stand."));
        // One question more would mean that Escape asked after the run was over or after it had
        // been stopped.
        QCOMPARE(questions, stop ? 1 : 2);
        QVERIFY(Form1->Button1->isEnabled());
        if (!stop) {
            QCOMPARE(box.Count, 0);
            QVERIFY(Read("held.bin") == data);
            QCOMPARE(Read("stop.bin"), std::string("b"));
            return;
        }
        QCOMPARE(box.Count, 1);
        QCOMPARE(box.Text, told);
        QCOMPARE(box.Icon, QMessageBox::Warning);
        // The file is completed to its full size: the part that was not decoded is filled, so that
        // what came has its right place.
        QVERIFY(Read("held.bin") == data.substr(0, 512 << 10) + Fill(1000));
        QVERIFY(!QFile::exists(Path("stop.bin")));
    }

    void aFolderThatRefusesNewFilesAsksForAnother_data() {
        QTest::addColumn<bool>("choose");
        QTest::newRow("another folder chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void aFolderThatRefusesNewFilesAsksForAnother() {
        QFETCH(bool, choose);
        QTemporaryDir refused, other;
        WriteFile((refused.path() + "/r1.txt").toStdString(), YEncodeSection("r1.bin", "1", 1));
        WriteFile((refused.path() + "/r2.txt").toStdString(), YEncodeSection("r2.bin", "2", 1));
        // While this object lives, making a file in that folder fails as if permission were
        // denied. It does not depend on real permissions, which would not hold back a user who may
        // write anywhere.
        const TRefusingFolders refusing({QFile::encodeName(refused.path()).toStdString() + "/"},
                                        EACCES);
        if (Notifications)
            Notifications->Sent.clear();
        // Elsewhere as the run ends, so that a good run is told where its files went.
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        // The question, then the folder dialog, then any box after them.
        QStringList questions;
        TBoxSeen box;
        int dialogs = 0;
        QTimer answer;
        AnswerEach<QWidget>(answer, [&](QWidget* shown) {
            // Three kinds of widget come here. The folder dialog is known by its object name, the
            // question by its Cancel button, and what remains is a box to record. The question has
            // to be looked for before the others, as it is a message box as well.
            if (auto* dialog = qobject_cast<QFileDialog*>(shown);
                dialog && dialog->objectName() == "FolderDialog") {
                // Qt's own, which lists and hands on names as the open dialog does.
                if (dialog->testOption(QFileDialog::DontUseNativeDialog))
                    ++dialogs;
                dialog->findChild<QLineEdit*>("fileNameEdit")->setText(other.path());
                // QFileDialog makes its own accept protected, while the same virtual function is
                // public in QDialog; the cast reaches it there.
                static_cast<QDialog*>(dialog)->accept(); // as Choose would
            } else if (auto* asked = qobject_cast<QMessageBox*>(shown);
                       asked && asked->button(QMessageBox::Cancel)) {
                questions << asked->text();
                asked->button(choose ? QMessageBox::Ok : QMessageBox::Cancel)->click();
            } else if (auto* closing = qobject_cast<QMessageBox*>(shown)) {
                Record(box, closing);
                closing->button(QMessageBox::Ok)->click();
            }
        });
        // Both inputs lie in the folder that refuses. The second one is there to show that the
        // answer to the first holds for the whole run.
        Form1->DecodeFiles({QFile::encodeName(refused.path() + "/r1.txt").toStdString(),
                            QFile::encodeName(refused.path() + "/r2.txt").toStdString()});
        HandlePosted();
        // Asked once: the folder chosen takes the rest of the run.
        QCOMPARE(questions, QStringList{"The folder " + refused.path() +
                                        " cannot take new files: Permission denied.\nChoose "
                                        "another folder for the files of this run?"});
        QCOMPARE(dialogs, choose ? 1 : 0);
        QVERIFY(!QFile::exists(refused.filePath("r1.bin")));
        if (choose) {
            QCOMPARE(box.Text, QString());
            QVERIFY(QFile::exists(other.filePath("r1.bin")));
            QCOMPARE(ReadFile(other.filePath("r1.bin").toStdString()), std::string("1"));
            QCOMPARE(ReadFile(other.filePath("r2.bin").toStdString()), std::string("2"));
            if (Notifications) {
                // The notification comes over the bus and may arrive after the run has returned,
                // so it is waited for.
                QTRY_COMPARE(Notifications->Sent.size(), 1);
                QCOMPARE(Notifications->Sent[0].Summary,
                         "r1.bin and 1 more written in " + other.path());
            }
        } else {
            QCOMPARE(box.Count, 1);
            QCOMPARE(box.Text,
                     "Cannot create file " + refused.path() + "/r1.bin: Permission denied");
            QVERIFY(!QFile::exists(other.filePath("r1.bin")));
        }
    }

    void aRecoverySetRepairsTheRunOnRequest_data() {
        QTest::addColumn<QString>("answer"); // to the damage box
        QTest::addColumn<QString>("name");   // the posted file's
        QTest::addColumn<QList<int>>("parts");
        QTest::addColumn<QString>("damage");  // the damage box's text
        QTest::addColumn<QString>("details"); // and its details
        QTest::addColumn<QString>("after");   // the next box's, if any
        QTest::addColumn<bool>("whole");      // whether movie.bin is the original
        QTest::addColumn<bool>("again");      // decoded once before, and OK chosen then
        // The expected figures follow from the post: part 2 of 3 is bytes 20001 to 40000, and with
        // slices of 4000 bytes those are 5 of the 15 slices. Eight recovery slices are enough for
        // five.
        const QString bytes = "bytes 20,001–40,000 of 60,000 are missing";
        const QString slices = "5 of 15 slices damaged, 8 recovery slices found: can be repaired";
        const QString verdict = "movie.bin: " + bytes +
                                "; can be repaired\nrecovery set "
                                "movie.par2: " +
                                slices;
        const QString missing = "movie.bin: " + bytes + "\nmovie.bin: " + slices;
        QTest::newRow("Reparar chosen") << "Reparar"
                                        << "movie.bin" << QList<int>{1, 3} << verdict << missing
                                        << "movie.bin: repaired" << true << false;
        QTest::newRow("OK chosen")
            << "OK"
            << "movie.bin" << QList<int>{1, 3} << verdict << missing << QString() << false << false;
        QTest::newRow("the repair cannot write its file")
            << "Reparar, refused"
            << "movie.bin" << QList<int>{1, 3} << verdict << missing
            << "Could not create '{dir}/.quarlin-repair-*': Permission denied" << false << false;
        // An obfuscated post, whole: renamed as its set names it, and nothing to repair.
        const QString renamed =
            "x7f3k.dat: renamed to movie.bin\nmovie.bin: verified by its recovery set";
        QTest::newRow("an obfuscated name") << "OK"
                                            << "x7f3k.dat" << QList<int>{1, 2, 3} << renamed
                                            << renamed << QString() << true << false;
        // The first run renamed it; the second finds it there, with the set, and mends it.
        const QString copy = "x7f3k.dat: removed, the same as movie.bin";
        QTest::newRow("an obfuscated name, decoded again")
            << "Reparar"
            << "x7f3k.dat" << QList<int>{1, 3} << copy + "\n" + verdict
            << "x7f3k.dat: " + bytes + "\n" + copy + "\nmovie.bin: " + slices
            << copy + "\nmovie.bin: repaired" << true << true;
    }
    void aRecoverySetRepairsTheRunOnRequest() {
        QFETCH(QString, answer);
        QFETCH(QString, name);
        QFETCH(QList<int>, parts);
        QFETCH(QString, damage);
        QFETCH(QString, details);
        QFETCH(QString, after);
        QFETCH(bool, whole);
        QFETCH(bool, again);
        if (QStandardPaths::findExecutable("par2").isEmpty())
            QSKIP("par2 is missing; bash scripts/setup.sh installs it");
        QTemporaryDir dir;
        // The folder is made anew for each row, so its path cannot be in the table and is put in
        // here.
        after.replace("{dir}", dir.path());
        const std::string data = RandomBytes(60000, 41);
        const std::vector<std::string> inputs =
            PostWithRecoverySet(dir.path(), data, name, parts, 8);
        QVERIFY(!inputs.empty());
        const QLocale locale;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The damage box, answered; then the box that says what the repair did.
        QList<TBoxSeen> boxes;
        QList<bool> offered; // whether each box had Reparar
        // Empty at first and set when the repair is chosen. The run before it can then write its
        // files, and the refusal meets the repair alone.
        std::optional<TRefusingFolders> refusing;
        QTimer answering;
        AnswerEach<QMessageBox>(answering, [&](QMessageBox* shown) {
            boxes << TBoxSeen();
            Record(boxes.last(), shown);
            QAbstractButton* mend = MendButton(shown);
            offered << (mend != nullptr);
            if (answer.startsWith("Reparar") && mend) {
                // Set before the click, because the repair starts inside it.
                if (answer.endsWith("refused"))
                    refusing.emplace(
                        std::vector<std::string>{QFile::encodeName(dir.path()).toStdString() + "/"},
                        EACCES);
                mend->click();
            } else {
                shown->button(QMessageBox::Ok)->click();
            }
        });
        // The window as the repair lets it handle events: busy, saying so, the bar moving.
        TBusySeen repair;
        QTimer during;
        WatchBusy(during, "Reparar", repair);
        // The first run leaves movie.bin in the folder under its right name, with its gap. The
        // answer is changed to OK for that run, and what was recorded is cleared, so that the
        // checks below see the second run alone.
        if (again) {
            const QString chosen = answer;
            answer = "OK";
            Form1->DecodeFiles(inputs);
            QCOMPARE(boxes.size(), 1);
            QVERIFY(QFile::exists(dir.filePath("movie.bin")));
            boxes.clear();
            offered.clear();
            answer = chosen;
        }
        Form1->DecodeFiles(inputs);
        HandlePosted();
        // The refusal ends before the checks, which read from the folder.
        refusing.reset();
        QLocale::setDefault(locale);
        QCOMPARE(boxes.size(), after.isEmpty() ? 1 : 2);
        QCOMPARE(boxes[0].Text, damage);
        QCOMPARE(boxes[0].Details, details);
        QCOMPARE(boxes[0].Icon, QMessageBox::Warning);
        // A repair is offered exactly where the box's last line says that it can be done.
        QCOMPARE(offered[0], damage.endsWith("can be repaired"));
        // The strip of the file the box speaks of: its second part missing, or all of it vouched
        // for by its set.
        const auto sound = TRangeState::Verified;
        const QList<std::vector<TByteRange>> strips =
            damage.contains("missing")
                ? QList<std::vector<TByteRange>>{{{0, 20000, sound},
                                                  {20000, 40000, TRangeState::Missing},
                                                  {40000, 60000, sound}}}
                : QList<std::vector<TByteRange>>{{{0, 60000, TRangeState::SetVerified}}};
        QCOMPARE(boxes[0].Strips, strips);
        // The label names the repair also when it could not write its file, as it had begun by
        // then. The bar, by contrast, moves only in the repair that succeeds.
        QCOMPARE(repair.Seen, answer.startsWith("Reparar"));
        QVERIFY(!repair.Idle);
        QCOMPARE(repair.Bar > 0, answer == "Reparar");
        if (!after.isEmpty()) {
            // The repair's own file is named by its set, which a star stands for.
            QVERIFY2(QRegularExpression(QRegularExpression::wildcardToRegularExpression(after))
                         .match(boxes[1].Text)
                         .hasMatch(),
                     qPrintable(boxes[1].Text));
            QCOMPARE(boxes[1].Icon,
                     answer == "Reparar" ? QMessageBox::Information : QMessageBox::Critical);
            QVERIFY(!offered[1]);
        }
        const std::string left = ReadFile(dir.filePath("movie.bin").toStdString());
        // Without a repair the middle third is the filling written for missing bytes. With one, or
        // when all parts came, the file equals the original.
        QVERIFY(left == (whole ? data : data.substr(0, 20000) + Fill(20000) + data.substr(40000)));
        QVERIFY(!QFile::exists(dir.filePath("x7f3k.dat")));
        QVERIFY(Form1->Button1->isEnabled());
        QCOMPARE(Form1->ProgressBar1->value(), 0);
        QCOMPARE(Form1->Label1->text(), QString());
    }

    void repararIsOfferedOnlyWhereTheSetsCanMendTheDamage_data() {
        QTest::addColumn<int>("recovery"); // the set's recovery slices
        QTest::addColumn<QList<int>>("parts");
        QTest::addColumn<bool>("outside"); // a damaged file that no set names comes too
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("details");
        QTest::addColumn<bool>("offered");
        const QString bytes = "movie.bin: bytes 20,001–40,000 of 60,000 are missing";
        const QString missing = bytes + "\nmovie.bin: 5 of 15 slices damaged, ";
        const QString set = "recovery set movie.par2: 5 of 15 slices damaged, ";
        QTest::newRow("the set can mend it")
            << 8 << QList<int>{1, 3} << false
            << bytes + "; can be repaired\n" + set + "8 recovery slices found: can be repaired"
            << missing + "8 recovery slices found: can be repaired" << true;
        // Five slices are damaged and two can be restored, so the box asks for 5 - 2 = 3 more and
        // offers no repair.
        QTest::newRow("too few recovery slices")
            << 2 << QList<int>{1, 3} << false
            << bytes + "; needs 3 more recovery slices\n" + set +
                   "2 recovery slices found: needs 3 more recovery slices"
            << missing + "2 recovery slices found: needs 3 more recovery slices" << false;
        QTest::newRow("damage outside any set")
            << 8 << QList<int>{1, 2, 3} << true
            << "other.bin: damaged\nmovie.bin: verified by its recovery set"
            << "other.bin, from other.ntx: CRC-32 is 98dd4acc, the trailer says 00000001\n"
               "movie.bin: verified by its recovery set"
            << false;
    }
    void repararIsOfferedOnlyWhereTheSetsCanMendTheDamage() {
        QFETCH(int, recovery);
        QFETCH(QList<int>, parts);
        QFETCH(bool, outside);
        QFETCH(QString, damage);
        QFETCH(QString, details);
        QFETCH(bool, offered);
        if (QStandardPaths::findExecutable("par2").isEmpty())
            QSKIP("par2 is missing; bash scripts/setup.sh installs it");
        QTemporaryDir dir;
        std::vector<std::string> inputs =
            PostWithRecoverySet(dir.path(), RandomBytes(60000, 41), "movie.bin", parts, recovery);
        QVERIFY(!inputs.empty());
        if (outside) {
            TPostStyle wrongCrc;
            wrongCrc.Crc = "00000001";
            const QString other = dir.filePath("other.ntx");
            WriteFile(other.toStdString(), YEncodePost("other.bin", "d", 1, wrongCrc));
            // Put before the other inputs, so its file is the first one named in the box and in
            // the details.
            inputs.insert(inputs.begin(), QFile::encodeName(other).toStdString());
        }
        const QLocale locale;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QStringList texts, detailed;
        QList<bool> mendable;
        QTimer answering;
        AnswerEach<QMessageBox>(answering, [&](QMessageBox* shown) {
            texts << shown->text();
            detailed << shown->detailedText();
            // The answer is OK in each row, since the test is about what is offered and not about
            // what a repair does.
            mendable << (MendButton(shown) != nullptr);
            shown->button(QMessageBox::Ok)->click();
        });
        Form1->DecodeFiles(inputs);
        QLocale::setDefault(locale);
        QCOMPARE(texts, QStringList{damage});
        QCOMPARE(detailed, QStringList{details});
        QCOMPARE(mendable, QList<bool>{offered});
    }

    void extreureIsOfferedWhereASetCanBeExtracted_data() {
        QTest::addColumn<bool>("ready");      // a.7z, posted whole and sound
        QTest::addColumn<QString>("movie");   // how movie.7z is posted, if at all
        QTest::addColumn<bool>("recovery");   // with a recovery set of movie.7z beside it
        QTest::addColumn<bool>("other");      // a damaged file that is no archive
        QTest::addColumn<QString>("text");    // the box's, * for what 7zz's bytes decide
        QTest::addColumn<QString>("details"); // and its details
        QTest::addColumn<int>("icon");
        QTest::addColumn<QStringList>("offered");
        // The icons are kept as integers because the column has that type; the test turns them
        // back before comparing.
        const int information = QMessageBox::Information, warning = QMessageBox::Warning;
        const QString repairFirst = "movie.7z is damaged: repair first";
        const QString mendable = "movie.7z: bytes * of * are missing; can be repaired\n"
                                 "recovery set movie.par2: * slices damaged, 8 recovery slices "
                                 "found: can be repaired\n" +
                                 repairFirst;
        const QString mendableLines = "movie.7z: bytes * of * are missing\n"
                                      "movie.7z: * slices damaged, 8 recovery slices found: can be "
                                      "repaired\n" +
                                      repairFirst;
        const QString other =
            "other.bin, from other.ntx: CRC-32 is 98dd4acc, the trailer says 00000001";
        // A good run shows no box but for this.
        QTest::newRow("a set ready, from a good run")
            << true << "" << false << false << "a.7z: ready to extract"
            << "" << information << QStringList{"&Extreure"};
        QTest::newRow("a set ready, beside damage")
            << true << "" << false << true << "other.bin: damaged" << other << warning
            << QStringList{"&Extreure"};
        // What the run checked is what it says.
        QTest::newRow("a set verified by its recovery set")
            << false << "whole" << true << false << "movie.7z: verified by its recovery set"
            << "" << information << QStringList{"&Extreure"};
        QTest::newRow("a damaged volume")
            << false << "wrong CRC" << false << false << "movie.7z: damaged\n" + repairFirst
            << "movie.7z, from movie.ntx: CRC-32 is *, the trailer says 00000001\n" + repairFirst
            << warning << QStringList{};
        QTest::newRow("a volume that its set can mend")
            << false << "part 2 missing" << true << false << mendable << mendableLines << warning
            << QStringList{"&Reparar"};
        QTest::newRow("a volume that its set can mend, beside a set ready")
            << true << "part 2 missing" << true << false << mendable << mendableLines << warning
            << QStringList{"&Reparar", "&Extreure"};
        QTest::newRow("a volume missing, and damage no set can mend, beside a set ready")
            << true << "part 2 missing" << false << true
            << "movie.7z: bytes * of * are missing\nother.bin: damaged\n" + repairFirst
            << "movie.7z: bytes * of * are missing\n" + other + "\n" + repairFirst << warning
            << QStringList{"&Extreure"};
    }
    void extreureIsOfferedWhereASetCanBeExtracted() {
        QFETCH(bool, ready);
        QFETCH(QString, movie);
        QFETCH(bool, recovery);
        QFETCH(bool, other);
        QFETCH(QString, text);
        QFETCH(QString, details);
        QFETCH(int, icon);
        QFETCH(QStringList, offered);
        if (!ArchiveTools())
            QSKIP("7zz, par2 or bsdtar is missing; bash scripts/setup.sh installs them");
        QTemporaryDir dir;
        std::vector<std::string> inputs;
        // Sound and with no recovery set, so nothing but its own check speaks for it.
        if (ready)
            inputs.push_back(
                PostWhole(dir.path(), "a.7z", Archive("a.7z", {{"a.bin", RandomBytes(3000, 1)}})));
        if (!movie.isEmpty()) {
            const std::string archive =
                Archive("movie.7z", {{"content.bin", RandomBytes(60000, 2)}});
            QVERIFY(!archive.empty());
            QVERIFY(!recovery || MakeRecoverySet(dir.path(), archive, "movie.7z", 8));
            TPostStyle wrongCrc;
            wrongCrc.Crc = "00000001";
            // Two thirds of the archive are posted and the middle is missing. The sizes depend on
            // what 7zz makes, which is why the expected texts have stars for the numbers.
            if (movie == "part 2 missing")
                for (const std::string& input :
                     PostInParts(dir.path(), archive, "movie.7z", {1, 3}))
                    inputs.push_back(input);
            else
                inputs.push_back(PostWhole(dir.path(), "movie.7z", archive,
                                           movie == "wrong CRC" ? wrongCrc : TPostStyle()));
        }
        if (other) {
            TPostStyle wrongCrc;
            wrongCrc.Crc = "00000001";
            inputs.push_back(PostWhole(dir.path(), "other.bin", "d", wrongCrc));
        }
        const QLocale locale;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        TEndSeen seen;
        QTimer answering;
        // Empty answers click OK in each box, so an offer is seen but not taken, and the checks on
        // the folders below can show that nothing was extracted.
        AnswerTheEnd(answering, seen, {});
        Form1->DecodeFiles(inputs);
        HandlePosted();
        QLocale::setDefault(locale);
        QCOMPARE(seen.Boxes.size(), 1);
        QVERIFY2(Matches(text, seen.Boxes[0].Text), qPrintable(seen.Boxes[0].Text));
        QVERIFY2(Matches(details, seen.Boxes[0].Details), qPrintable(seen.Boxes[0].Details));
        QCOMPARE(seen.Boxes[0].Icon, QMessageBox::Icon(icon));
        QCOMPARE(seen.Boxes[0].Parent, Form1);
        QCOMPARE(seen.Offered[0], offered);
        // OK extracts nothing.
        QCOMPARE(seen.Questions, 0);
        QVERIFY(!QFile::exists(dir.filePath("a")));
        QVERIFY(!QFile::exists(dir.filePath("movie")));
    }

    void extreureAsksThenExtracts_data() {
        QTest::addColumn<bool>("mend");        // movie.7z with part 2 missing, Reparar chosen first
        QTest::addColumn<bool>("extract");     // the question's answer
        QTest::addColumn<bool>("remove");      // and its checkbox
        QTest::addColumn<QStringList>("end");  // the boxes' texts after the question
        QTest::addColumn<QStringList>("kept"); // the folder's files after it
        QTest::newRow("No") << false << false << false << QStringList{}
                            << QStringList{"movie.7z", "movie.ntx"};
        QTest::newRow("Yes") << false << true << false
                             << QStringList{"movie: 1 file extracted in {dir}/movie"}
                             << QStringList{"movie", "movie.7z", "movie.ntx"};
        QTest::newRow("Yes, the archives removed after")
            << false << true << true
            << QStringList{"movie: 1 file extracted in {dir}/movie\n"
                           "movie: the archives and their recovery files were removed"}
            << QStringList{"movie", "movie.ntx"};
        // The repaired box offers it once the set is whole.
        QTest::newRow("after Reparar")
            << true << true << false << QStringList{"movie: 1 file extracted in {dir}/movie"}
            << QStringList{"movie",           "movie.7z",        "movie.par2",
                           "movie.part1.ntx", "movie.part3.ntx", "movie.vol0+8.par2"};
        QTest::newRow("after Reparar, the archives and recovery files removed")
            << true << true << true
            << QStringList{"movie: 1 file extracted in {dir}/movie\n"
                           "movie: the archives and their recovery files were removed"}
            << QStringList{"movie", "movie.part1.ntx", "movie.part3.ntx"};
    }
    void extreureAsksThenExtracts() {
        QFETCH(bool, mend);
        QFETCH(bool, extract);
        QFETCH(bool, remove);
        QFETCH(QStringList, end);
        QFETCH(QStringList, kept);
        if (!ArchiveTools())
            QSKIP("7zz, par2 or bsdtar is missing; bash scripts/setup.sh installs them");
        QTemporaryDir dir;
        // The texts of the table name the row's folder by a placeholder, as the folder does not
        // exist until the row runs.
        for (QString& text : end)
            text.replace("{dir}", dir.path());
        const std::string data = RandomBytes(60000, 3);
        const std::string archive = Archive("movie.7z", {{"content.bin", data}});
        QVERIFY(!archive.empty());
        std::vector<std::string> inputs;
        if (mend) {
            QVERIFY(MakeRecoverySet(dir.path(), archive, "movie.7z", 8));
            inputs = PostInParts(dir.path(), archive, "movie.7z", {1, 3});
        } else {
            inputs.push_back(PostWhole(dir.path(), "movie.7z", archive));
        }
        TEndSeen seen;
        TAnswers answers;
        // With a repair both buttons are wanted, in this order; without one the first is left out
        // and the extraction is asked for at once.
        answers.Actions = QStringList{"&Reparar", "&Extreure"}.mid(mend ? 0 : 1);
        answers.Extract = extract;
        answers.Remove = remove;
        QTimer answering;
        AnswerTheEnd(answering, seen, answers);
        // The window as the extraction lets it handle events: busy, saying so, the bar moving.
        TBusySeen extraction;
        QTimer during;
        WatchBusy(during, "Extreure", extraction);
        Form1->DecodeFiles(inputs);
        HandlePosted();
        // The boxes before the question: the damage box and the repaired one, or the box that
        // says the set is ready; each offers to extract, once the set can be.
        const qsizetype before = mend ? 2 : 1;
        const QList<QStringList> offered = mend ? QList<QStringList>{{"&Reparar"}, {"&Extreure"}}
                                                : QList<QStringList>{{"&Extreure"}};
        // The first boxes are compared as a whole list: Extreure is not offered in the damage box
        // while the archive is broken, but is in the box after the repair.
        QCOMPARE(seen.Offered.mid(0, before), offered);
        if (mend)
            QCOMPARE(seen.Boxes[1].Text, QString("movie.7z: repaired"));
        QCOMPARE(seen.Questions, 1);
        QCOMPARE(seen.QuestionTitle, QString("Quarlin"));
        QCOMPARE(seen.Question,
                 QString("Voleu extreure els arxius, cadascun en una carpeta al seu costat?"));
        QCOMPARE(seen.QuestionIcon, QMessageBox::Question);
        QVERIFY(seen.YesAndNo);
        QCOMPARE(seen.CheckText,
                 QString("Esborra els arxius i els fitxers de recuperació després"));
        // Removing the archives is the user's choice to make, so the box has to come unticked.
        QVERIFY(!seen.CheckedAtFirst);
        QStringList after;
        for (const TBoxSeen& box : seen.Boxes.mid(before)) {
            after << box.Text;
            QCOMPARE(box.Icon, QMessageBox::Information);
        }
        QCOMPARE(after, end);
        QCOMPARE(extraction.Seen, extract);
        QVERIFY(!extraction.Idle);
        QCOMPARE(extraction.Bar > 0, extract);
        // Hidden entries are listed too, so that a working folder left by the extraction or the
        // repair would be found. The listing is sorted by name, as the table is.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 kept);
        // The archive holds one file, so the folder named after it holds that file and its content
        // has to be the original.
        if (extract)
            QVERIFY(ReadFile(dir.filePath("movie/content.bin").toStdString()) == data);
        QVERIFY(Form1->Button1->isEnabled());
        QCOMPARE(Form1->ProgressBar1->value(), 0);
        QCOMPARE(Form1->Label1->text(), QString());
    }

    void anEncryptedArchiveAsksForItsPassword_data() {
        QTest::addColumn<QStringList>("passwords"); // "" cancels
        QTest::addColumn<bool>("extracted");
        QTest::newRow("the right one") << QStringList{"secret"} << true;
        QTest::newRow("a wrong one, then the right one") << QStringList{"wrong", "secret"} << true;
        QTest::newRow("cancelled") << QStringList{""} << false;
        QTest::newRow("a wrong one, then cancelled") << QStringList{"wrong", ""} << false;
    }
    void anEncryptedArchiveAsksForItsPassword() {
        QFETCH(QStringList, passwords);
        QFETCH(bool, extracted);
        if (!ArchiveTools())
            QSKIP("7zz, par2 or bsdtar is missing; bash scripts/setup.sh installs them");
        QTemporaryDir dir;
        const std::string data = RandomBytes(5000, 4);
        // The wrong password used here is the one the archive was tried with, so that it is
        // refused for certain and the dialog comes a second time.
        const std::string archive = EncryptedArchive("x.zip", data, "wrong");
        QVERIFY(!archive.empty());
        TEndSeen seen;
        TAnswers answers;
        answers.Actions = {"&Extreure"};
        answers.Passwords = passwords;
        QTimer answering;
        AnswerTheEnd(answering, seen, answers);
        Form1->DecodeFiles({PostWhole(dir.path(), "x.zip", archive)});
        HandlePosted();
        // Asked again after a wrong one, and saying so; the text hidden as it is typed.
        QStringList labels;
        // Builds the expected labels from the number of passwords: the first dialog asks plainly,
        // and each one after it says first that the password was wrong. With "wrong" and "secret"
        // that makes two labels.
        while (labels.size() < passwords.size())
            labels << (labels.isEmpty() ? "" : "The password was wrong. ") +
                          QString("x.zip is encrypted. Password:");
        QCOMPARE(seen.PasswordLabels, labels);
        QCOMPARE(seen.PasswordTitles, QStringList(QList<QString>(labels.size(), "Quarlin")));
        QVERIFY(seen.Hidden);
        // One box offers the extraction and one tells how it ended. A password dialog is not
        // counted among them.
        QCOMPARE(seen.Boxes.size(), 2);
        if (extracted) {
            QCOMPARE(seen.Boxes[1].Text, "x: 1 file extracted in " + dir.filePath("x"));
            QCOMPARE(seen.Boxes[1].Icon, QMessageBox::Information);
            QVERIFY(ReadFile(dir.filePath("x/content.bin").toStdString()) == data);
        } else {
            QCOMPARE(seen.Boxes[1].Text,
                     QString("x.zip: encrypted, and no password given opens it"));
            QCOMPARE(seen.Boxes[1].Icon, QMessageBox::Warning);
            QVERIFY(!QFile::exists(dir.filePath("x")));
        }
    }

    void escapeDuringAnExtractionAsksWhetherToStop_data() {
        QTest::addColumn<bool>("stop");
        QTest::newRow("stopped") << true;
        QTest::newRow("going on") << false;
    }
    void escapeDuringAnExtractionAsksWhetherToStop() {
        QFETCH(bool, stop);
        if (!ArchiveTools())
            QSKIP("7zz, par2 or bsdtar is missing; bash scripts/setup.sh installs them");
        QTemporaryDir dir;
        const std::string a = RandomBytes(30000, 5), b = RandomBytes(30000, 6);
        // Two archives, each a set of its own, so that there is one being extracted when the key
        // is pressed and one that has not been begun.
        const std::vector<std::string> inputs{
            PostWhole(dir.path(), "a.7z", Archive("a.7z", {{"content.bin", a}})),
            PostWhole(dir.path(), "b.7z", Archive("b.7z", {{"content.bin", b}}))};
        TEndSeen seen;
        TAnswers answers;
        answers.Actions = {"&Extreure"};
        answers.Stop = stop;
        QTimer answering;
        AnswerTheEnd(answering, seen, answers);
        // Esc once, as soon as the extraction first lets the window handle its events: while the
        // first set is extracted.
        int presses = 0;
        QTimer escape;
        connect(&escape, &QTimer::timeout, this, [&] {
            // Pressed once for the whole test, and not while a box is open, where Escape would
            // answer the box instead of asking the question.
            if (Form1->Label1->text() == "Extreure" && presses == 0 &&
                !QApplication::activeModalWidget()) {
                ++presses;
                QTest::keyClick(Form1, Qt::Key_Escape);
            }
        });
        escape.start(0);
        Form1->DecodeFiles(inputs);
        // Idle again, Esc asks nothing.
        QTest::keyClick(Form1, Qt::Key_Escape);
        HandlePosted();
        // Guards the rest: without a press there would be no question, and the checks on it would
        // fail for the wrong reason.
        QCOMPARE(presses, 1);
        QCOMPARE(seen.StopQuestions, QStringList{"Stop extracting? Nothing is left half-done."});
        QVERIFY(seen.StopDuringExtraction);
        QCOMPARE(seen.Boxes.size(), 2);
        const QString last = seen.Boxes[1].Text;
        const QStringList left =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        if (!stop) {
            QCOMPARE(last, "a: 1 file extracted in " + dir.filePath("a") +
                               "\nb: 1 file extracted in " + dir.filePath("b"));
            QCOMPARE(seen.Boxes[1].Icon, QMessageBox::Information);
            QVERIFY(ReadFile(dir.filePath("b/content.bin").toStdString()) == b);
            return;
        }
        // The set after it is not begun; the first one is extracted whole, or not at all.
        QVERIFY2(last.split('\n').contains("b: not extracted: stopped at your request"),
                 qPrintable(last));
        QCOMPARE(seen.Boxes[1].Icon, QMessageBox::Warning);
        QVERIFY(!left.contains("b"));
        // What has to be there in any case. The first set may have been past the point of
        // stopping, so its folder is allowed, but then with the whole file and nothing else in it.
        QStringList expected{"a.7z", "a.ntx", "b.7z", "b.ntx"};
        if (left.contains("a")) {
            expected.prepend("a");
            QVERIFY(ReadFile(dir.filePath("a/content.bin").toStdString()) == a);
            // Hidden entries are listed, so a temporary file left in the folder would show.
            QCOMPARE(QDir(dir.filePath("a"))
                         .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                     QStringList{"content.bin"});
        }
        QCOMPARE(left, expected);
    }

    void anExtractionEndedWhileTheUserIsElsewhereIsNotified_data() {
        // The summary is empty where no notification may come. The folder is relative to the
        // test's own, and empty for that folder itself, which holds the folders of two sets.
        QTest::addColumn<bool>("elsewhere");
        QTest::addColumn<QStringList>("posted"); // m.7z with a wrong CRC-32, so never extracted
        QTest::addColumn<QString>("summary");    // ~ for the test's folder, the home of the run
        QTest::addColumn<QString>("folder");     // the one the notification opens
        QTest::newRow("one set") << true << QStringList{"a.7z"} << "a: 1 file extracted in ~/a"
                                 << "a";
        QTest::newRow("two sets") << true << QStringList{"a.7z", "b.7z"}
                                  << "a and 1 more: 2 files extracted in ~"
                                  << "";
        QTest::newRow("one set extracted, one damaged")
            << true << QStringList{"a.7z", "m.7z"} << "a: 1 file extracted in ~/a"
            << "a";
        QTest::newRow("the window active") << false << QStringList{"a.7z"} << ""
                                           << "";
    }
    void anExtractionEndedWhileTheUserIsElsewhereIsNotified() {
        QFETCH(bool, elsewhere);
        QFETCH(QStringList, posted);
        QFETCH(QString, summary);
        QFETCH(QString, folder);
        if (!Notifications)
            QSKIP("no session bus of the test's own: dbus-daemon is missing");
        if (!ArchiveTools())
            QSKIP("7zz, par2 or bsdtar is missing; bash scripts/setup.sh installs them");
        QTemporaryDir dir;
        std::vector<std::string> inputs;
        TPostStyle wrongCrc;
        wrongCrc.Crc = "00000001";
        for (const QString& name : posted)
            inputs.push_back(PostWhole(dir.path(), name,
                                       Archive(name, {{"content.bin", RandomBytes(100, 7)}}),
                                       name == "m.7z" ? wrongCrc : TPostStyle()));
        // The home folder is read from the environment when the summary is written, so the test's
        // folder is made the home for this run and the old one is put back right after it.
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", dir.path().toLocal8Bit());
        // The user goes elsewhere once the extraction has begun.
        QWidget other;
        QTimer leaving;
        connect(&leaving, &QTimer::timeout, this, [&] {
            // The window loses its place only after the extraction has begun, so it is still
            // active when the boxes before it are answered.
            if (elsewhere && Form1->Label1->text() == "Extreure" && !other.isVisible()) {
                other.show();
                other.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&other));
            }
        });
        leaving.start(0);
        TEndSeen seen;
        TAnswers answers;
        answers.Actions = {"&Extreure"};
        QTimer answering;
        AnswerTheEnd(answering, seen, answers);
        Notifications->Sent.clear();
        Form1->DecodeFiles(inputs);
        HandlePosted();
        qputenv("HOME", home);
        // Has to come before the count below: it waits until whatever the window sent has arrived,
        // so that a count of 0 means that nothing was sent.
        QVERIFY(Notifications->HeardTheWindow());
        QCOMPARE(seen.Boxes.size(), 2);
        QCOMPARE(Notifications->Sent.size(), summary.isEmpty() ? 0 : 1);
        if (summary.isEmpty())
            return;
        QCOMPARE(Notifications->Sent[0].Summary, summary);
        // Its action opens the set's folder, or the one that holds the sets'.
        TOpened opened;
        QDesktopServices::setUrlHandler("file", &opened, "Open");
        // The list was cleared before the run, so the window's notification has the number 1. The
        // action's key is the one the window gave with it.
        Notifications->Choose(1, "open-folder");
        QTRY_COMPARE(opened.Urls, QList<QUrl>{QUrl::fromLocalFile(
                                      folder.isEmpty() ? dir.path() : dir.filePath(folder))});
        QDesktopServices::unsetUrlHandler("file");
    }

    void closingTheWindowDuringARunLetsTheRunFinish() {
        TPostStyle wrongCrc;
        wrongCrc.Crc = "00000001";
        // Three sections: a long one in which the window is closed, a short one that shows the run
        // going on, and a damaged one that gives the run something to report at its end.
        Write("closing.txt", YEncodeSection("closing.bin", RandomBytes(512 << 10, 5), 512 << 10) +
                                 YEncodeSection("after.bin", "a", 1) +
                                 YEncodePost("damaged.bin", "d", 1, wrongCrc));
        TSlowFiles slow("closing.txt");
        // The program would end once the run is over; the suite goes on instead.
        QApplication::setQuitOnLastWindowClosed(false);
        // Closed once the bar has moved within the section: only the pulse moves it there, and lets
        // the window see the click.
        bool closedDuringTheSection = false;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            if (Form1->Label1->text() == "closing.bin" && Form1->ProgressBar1->value() > 0 &&
                Form1->isVisible()) {
                // Closes the window from within the run, while the call that started it has not
                // returned. The window is hidden and the run goes on using it.
                Form1->close();
                // Notes that closing really hid the window; a close that was refused would leave
                // it visible.
                closedDuringTheSection = !Form1->isVisible();
            }
        });
        closer.start(10);
        ChooseFiles(FDir.path(), {"closing.txt"});
        CloseEveryBox();
        ClickButton();
        // Put back after the run and before the first check.
        QApplication::setQuitOnLastWindowClosed(true);
        QVERIFY(closedDuringTheSection);
        QCOMPARE(Read("closing.bin").size(), std::size_t(512 << 10));
        QCOMPARE(Read("after.bin"), std::string("a"));
        // What the run found still reaches the user, in a box of its own.
        QCOMPARE(FBoxes.size(), 1);
        QCOMPARE(FBoxes[0].Text, QString("damaged.bin: damaged"));
        QCOMPARE(FBoxes[0].Details,
                 QString("damaged.bin, from closing.txt: CRC-32 is 98dd4acc, the "
                         "trailer says 00000001"));
        // The window is closed by then, so the box has no parent to belong to.
        QCOMPARE(FBoxes[0].Parent, nullptr);
    }

    void aGoodRunEndedWhileTheUserIsElsewhereIsNotified_data() {
        // An empty summary stands for no notification. The other texts name the file, or the first
        // one and how many more, and write the home folder as a tilde.
        QTest::addColumn<bool>("elsewhere");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<bool>("homeHere");
        QTest::addColumn<QString>("summary");
        QTest::newRow("elsewhere")
            << true << QStringList{"n1.txt"} << false << "n1.bin written in " + FDir.path();
        QTest::newRow("two parts of one file")
            << true << QStringList{"parts.txt"} << false << "p.bin written in " + FDir.path();
        QTest::newRow("two files, in the home folder")
            << true << QStringList{"n1.txt", "n2.txt"} << true << "n1.bin and 1 more written in ~";
        // The window shows what happened, or a box does.
        QTest::newRow("the window active") << false << QStringList{"n1.txt"} << false << "";
        QTest::newRow("damage") << true << QStringList{"bad.txt"} << false << "";
        QTest::newRow("nothing found") << true << QStringList{"none.txt"} << false << "";
        // Told before the box that offers to extract it; a set that cannot be is told of in a box.
        QTest::newRow("a set ready to extract")
            << true << QStringList{"ready.txt"} << false << "a.7z written in " + FDir.path();
        QTest::newRow("a set with a volume missing")
            << true << QStringList{"split1.txt", "split3.txt"} << false << "";
    }

    void aGoodRunEndedWhileTheUserIsElsewhereIsNotified() {
        QFETCH(bool, elsewhere);
        QFETCH(QStringList, chosen);
        QFETCH(bool, homeHere);
        QFETCH(QString, summary);
        if (!Notifications)
            QSKIP("no session bus of the test's own: dbus-daemon is missing");
        Notifications->Sent.clear();
        Write("n1.txt", YEncodeSection("n1.bin", "1", 1));
        Write("n2.txt", YEncodeSection("n2.bin", "2", 1));
        TPostStyle wrongCrc;
        wrongCrc.Crc = "00000001";
        Write("bad.txt", YEncodePost("bad.bin", "b", 1, wrongCrc));
        Write("none.txt", "no article\r\n");
        Write("parts.txt",
              YEncodeSection("p.bin", "a", 2, 1, 1) + YEncodeSection("p.bin", "b", 2, 2, 2));
        // The tools are needed just for the rows about archives, which have the word set in their
        // name; the others run without them.
        if (QString(QTest::currentDataTag()).contains("set")) {
            if (!ArchiveTools())
                QSKIP("7zz, par2 or bsdtar is missing; bash scripts/setup.sh installs them");
            const std::string archive = Archive("a.7z", {{"a.bin", RandomBytes(3000, 9)}});
            QVERIFY(!archive.empty());
            Write("ready.txt", YEncodeSection("a.7z", archive, archive.size()));
            // Three volumes of a split archive, the second not posted.
            const std::size_t third = archive.size() / 3;
            // The first volume is a third of the archive and the last is what follows two thirds,
            // so the remainder of the division is in the last. The second is left out, which makes
            // the set one that cannot be extracted.
            Write("split1.txt", YEncodeSection("x.7z.001", archive.substr(0, third), third));
            Write("split3.txt", YEncodeSection("x.7z.003", archive.substr(2 * third),
                                               archive.size() - 2 * third));
        }
        const QByteArray home = qgetenv("HOME");
        // The home folder is changed for the one row about it. It is written back in each row,
        // which changes nothing where it was not replaced.
        if (homeHere)
            qputenv("HOME", FDir.path().toLocal8Bit());
        QWidget other;
        if (elsewhere) {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        }
        CloseEveryBox();
        std::vector<std::string> paths;
        for (const QString& name : chosen)
            paths.push_back(Path(name).toStdString());
        Form1->DecodeFiles(paths);
        qputenv("HOME", home);
        QVERIFY(Notifications->HeardTheWindow());
        // Comes after the wait for the test's own message, so a count of 0 is certain and not
        // merely early.
        QCOMPARE(Notifications->Sent.size(), summary.isEmpty() ? 0 : 1);
        if (summary.isEmpty())
            return;
        QCOMPARE(Notifications->Sent[0].App, QString("Quarlin"));
        QCOMPARE(Notifications->Sent[0].Summary, summary);
        QVERIFY(Notifications->Sent[0].Actions.contains("open-folder"));
        // Its action opens the folder the files went to.
        TOpened opened;
        QDesktopServices::setUrlHandler("file", &opened, "Open");
        Notifications->Choose(1, "open-folder");
        QTRY_COMPARE(opened.Urls, QList<QUrl>{QUrl::fromLocalFile(FDir.path())});
        // Any other action does nothing; the window has had it once an action chosen after it has
        // come to the window's connection.
        TActionsHeard heard;
        // Listens on the session bus connection that the window uses. Signals on one connection
        // come in order, so once the last action is heard here the window has been handed the one
        // before it.
        QVERIFY(QDBusConnection::sessionBus().connect(
            "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
            "org.freedesktop.Notifications", "ActionInvoked", &heard, SLOT(Heard(uint, QString))));
        Notifications->Choose(1, "something-else");
        // A marker with an identifier of no notification: it has no meaning for the window and
        // just shows that the action before it has been passed on.
        Notifications->Choose(0, "after it");
        QTRY_VERIFY(heard.Actions.contains("after it"));
        // Still the one address opened by the first action, so the unknown action opened nothing.
        QCOMPARE(opened.Urls.size(), 1);
        QDesktopServices::unsetUrlHandler("file");
    }

    void droppedFilesStartARun_data() {
        // The third column holds Shift, the fourth whether the window takes the drop, and the
        // fifth as what. A drop that is taken is expected to be a copy, or a link where nothing
        // else was offered, and not a move.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("actions");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("takenAs");
        QTest::addColumn<QStringList>("decoded");
        const int copyOrMove = Qt::CopyAction | Qt::MoveAction;
        const int copy = Qt::CopyAction, link = Qt::LinkAction, none = Qt::IgnoreAction;
        QTest::newRow("two files, in their order")
            << QStringList{"drop2.txt", "drop1.txt"} << copyOrMove << false << true << copy
            << QStringList{"drop2.bin", "drop1.bin"};
        // Shift makes a file manager propose a move, which would delete what it dropped.
        QTest::newRow("a move proposed is taken as a copy")
            << QStringList{"drop1.txt"} << copyOrMove << true << true << copy
            << QStringList{"drop1.bin"};
        QTest::newRow("only a move offered") << QStringList{"drop1.txt"} << int(Qt::MoveAction)
                                             << false << false << none << QStringList{};
        // Some file managers offer a link alone; the file is only read, so that is enough.
        QTest::newRow("only a link offered") << QStringList{"drop1.txt"} << link << false << true
                                             << link << QStringList{"drop1.bin"};
        QTest::newRow("a link or a copy offered is taken as a copy")
            << QStringList{"drop1.txt"} << (link | copy) << false << true << copy
            << QStringList{"drop1.bin"};
        QTest::newRow("files and a folder") << QStringList{"dropdir", "drop1.txt"} << copyOrMove
                                            << false << true << copy << QStringList{"drop1.bin"};
        QTest::newRow("an empty folder alone")
            << QStringList{"dropdir"} << copyOrMove << false << false << none << QStringList{};
        // Its text files in name order; nothing else, and nothing from the folders inside it.
        QTest::newRow("a folder of articles") << QStringList{"articles"} << copyOrMove << false
                                              << true << copy << QStringList{"a.bin", "b.bin"};
        QTest::newRow("a folder of articles and a file")
            << QStringList{"drop1.txt", "articles"} << copyOrMove << false << true << copy
            << QStringList{"drop1.bin", "a.bin", "b.bin"};
        QTest::newRow("a remote file") << QStringList{"https://example.org/drop1.txt"} << copyOrMove
                                       << false << false << none << QStringList{};
    }

    void droppedFilesStartARun() {
        QFETCH(QStringList, names);
        QFETCH(int, actions);
        QFETCH(bool, shift);
        QFETCH(bool, taken);
        QFETCH(int, takenAs);
        QFETCH(QStringList, decoded);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir("dropdir");
        // The content of each file is its own name of five letters, which is why the size given is
        // 5.
        for (const char* name : {"drop1", "drop2"})
            WriteFile(dir.filePath(QString(name) + ".txt").toStdString(),
                      YEncodeSection(std::string(name) + ".bin", name, 5));
        QDir(dir.path()).mkpath("articles/inner");
        // The folder has two articles, a file whose extension is not one of theirs, and an article
        // one level deeper. Just the first two may be decoded, in the order of their names and not
        // in the order they are written here.
        for (const char* name :
             {"articles/b.ntx", "articles/a.txt", "articles/c.bin", "articles/inner/d.txt"}) {
            const std::string base = QFileInfo(name).baseName().toStdString();
            WriteFile(dir.filePath(name).toStdString(), YEncodeSection(base + ".bin", "x", 1));
        }
        QList<QUrl> urls;
        // A colon tells an address on the network from a file name of the table, which has none.
        for (const QString& name : names)
            urls << (name.contains(':') ? QUrl(name) : QUrl::fromLocalFile(dir.filePath(name)));
        QVERIFY(Form1->acceptDrops());
        CloseEveryBox();
        StartSampling();
        const TDropSeen seen =
            Drop(urls, Qt::DropActions(actions), shift ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(seen.Entered, taken);
        QCOMPARE(seen.Dropped, taken);
        if (taken)
            QCOMPARE(seen.Action, Qt::DropAction(takenAs));
        // Busy from the drop on, before the run itself starts: nothing else may start meanwhile.
        QCOMPARE(seen.BusyAfter, taken);
        // The run starts from the event loop after the drop has returned. The wait ends at once
        // where the drop was refused, as the window was idle throughout.
        QTRY_VERIFY(Form1->Idle());
        HandlePosted();
        StopSampling();
        // The names seen in the label give the order in which the files were decoded, which the
        // files on disk could not show.
        QStringList labels;
        for (const TRunState& state : FStates)
            if (!state.Label.isEmpty())
                labels << state.Label;
        QCOMPARE(labels, decoded);
        // An output lies beside its input, so one from the folder of articles is looked for there.
        for (const QString& output : decoded)
            QVERIFY(QFile::exists(dir.filePath(output)) ||
                    QFile::exists(dir.filePath("articles/" + output)));
        QCOMPARE(FBoxes.size(), 0);
    }

    void aRunThatFindsNothingSaysSo_data() {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QString>("box");
        QTest::newRow("plain text") << QStringList{"plain.txt"} << "plain.txt: no yEnc data";
        QTest::newRow("an empty file") << QStringList{"empty.txt"} << "empty.txt: no yEnc data";
        QTest::newRow("a binary file") << QStringList{"binary.ntx"} << "binary.ntx: no yEnc data";
        QTest::newRow("two of them") << QStringList{"plain.txt", "empty.txt"}
                                     << "plain.txt: no yEnc data\nempty.txt: no yEnc data";
        // A run that wrote a file has said what it did.
        QTest::newRow("one with yEnc data") << QStringList{"plain.txt", "post.txt"} << "";
    }

    void aRunThatFindsNothingSaysSo() {
        // The texts name the inputs and not outputs, as there are none. An empty text stands for a
        // run that wrote a file and needs no box.
        QFETCH(QStringList, chosen);
        QFETCH(QString, box);
        Write("plain.txt", "Just a note,\r\nno article.\r\n");
        Write("empty.txt", "");
        Write("binary.ntx", RandomBytes(5000, 3));
        Write("post.txt", YEncodeSection("post.bin", "data", 4));
        CloseEveryBox();
        std::vector<std::string> paths;
        for (const QString& name : chosen)
            paths.push_back(Path(name).toStdString());
        Form1->DecodeFiles(paths);
        // Waits for the box where one is expected; where none is, the comparison already holds as
        // the run returns.
        QTRY_COMPARE(FBoxes.size(), box.isEmpty() ? 0 : 1);
        if (box.isEmpty())
            return;
        QCOMPARE(FBoxes[0].Title, QString("Quarlin"));
        QCOMPARE(FBoxes[0].Icon, QMessageBox::Information);
        QCOMPARE(FBoxes[0].Text, box);
        QCOMPARE(FBoxes[0].Parent, Form1);
    }

    void aDropDuringARunIsRefused() {
        Write("long.txt",
              YEncodeSection("long1.bin", "1", 1) + YEncodeSection("long2.bin", "2", 1));
        Write("late.txt", YEncodeSection("late.bin", "3", 1));
        ChooseFiles(FDir.path(), {"long.txt"});
        TDropSeen seen;
        int drops = 0;
        auto* dropper = new QTimer(this);
        connect(dropper, &QTimer::timeout, this, [&, this] {
            // Counts the ticks during the run and drops at the first of them only, so the record
            // is of one drop. A count above 0 later shows that the drop was tried.
            if (!Form1->Idle() && drops++ == 0)
                seen = Drop({QUrl::fromLocalFile(Path("late.txt"))});
        });
        dropper->start(0);
        ClickButton();
        // A drop that was taken would start its run from there.
        HandlePosted();
        // Deleted before the checks, since it writes to variables of this function.
        delete dropper;
        QCOMPARE(drops > 0, true);
        QVERIFY(!seen.Entered);
        QVERIFY(!seen.Dropped);
        // The dropped file is a good article, so its output would exist if the drop had been taken
        // then or kept for later.
        QVERIFY(!QFile::exists(Path("late.bin")));
        QCOMPARE(Read("long1.bin") + Read("long2.bin"), std::string("12"));
    }
};

int main(int argc, char** argv) {
    QTemporaryDir runtime;
    // Qt wants a runtime folder and warns without one. The temporary one is used only where the
    // environment gives none, and lasts until main returns.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    // Runs without a display unless a platform was asked for. The child started by OnSmallScreen
    // has xcb set and so keeps its X server.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A session bus of the test's own, so that what the window tells the desktop can be seen.
    pid_t bus = 0;
    // With --fork the daemon goes on in the background, and the pipe brings two lines, its address
    // and then its process number. Both are read before the pipe is closed.
    if (FILE* daemon = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 "
                             "2>/dev/null",
                             "r")) {
        char address[512] = "", pid[32] = "";
        if (std::fgets(address, sizeof address, daemon) && std::fgets(pid, sizeof pid, daemon)) {
            // The line feed read with the address is cut off, as it would become part of the
            // variable.
            address[std::strcspn(address, "\n")] = '\0';
            // Set before the application object exists, so that the session bus connection, which
            // Qt opens when it is first asked for, goes to this daemon and not to the desktop's.
            qputenv("DBUS_SESSION_BUS_ADDRESS", address);
            bus = static_cast<pid_t>(std::atol(pid));
        } else {
            // With the variable gone the window's notifications do not go to the bus that the
            // environment named. The tests about them are skipped, because the pointer to the
            // service stays null.
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
        pclose(daemon);
    }
    // The program's own application class and not plain QApplication, since the error box, the
    // language and the catching of exceptions are under test too.
    TApplication application(argc, argv);
    application.setApplicationName("Quarlin");
    TNotifications service;
    if (bus) {
        // A second connection to the same bus, under a name of its own. The session bus connection
        // is one object shared by the whole process, so the service needs this one to stand apart
        // from the window.
        QDBusConnection listener = QDBusConnection::connectToBus(
            QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")), "service");
        // Both steps have to succeed: the name under which the window looks for the service, and
        // the object that answers there. Otherwise the pointer stays null, and the tests that need
        // it skip.
        if (listener.registerService("org.freedesktop.Notifications") &&
            listener.registerObject("/org/freedesktop/Notifications", &service,
                                    QDBusConnection::ExportScriptableSlots))
            Notifications = &service;
    }
    TWindowTest test;
    // Runs the whole suite, or the function and row given on the command line. Its result is the
    // number of failed tests, which becomes the exit code that OnSmallScreen looks at.
    const int result = QTest::qExec(&test, argc, argv);
    // The daemon was started in the background and would outlive the tests. The process number is
    // 0 when none was started, and a signal sent to 0 would reach this process and its whole
    // group.
    if (bus)
        kill(bus, SIGTERM);
    return result;
}

#include "WindowTest.moc"
