#include "window/Unit1.h"

#include "decoding/DecodeFile.h"
#include "decoding/fields/Names.h"
#include "window/Application.h"
#include "window/DamageBox.h"
#include "window/Face.h"
#include "window/MessageBox.h"
#include "window/Notifier.h"
#include "window/OpenDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

TForm1* Form1 = nullptr;

namespace {

// A file's name, without its folder, as the desktop shows names.
QString ShownName(const std::string& path) {
    return QString::fromStdString(DesktopName(path.substr(path.rfind('/') + 1)));
}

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

// The bytes of a local file's address: a name that is not UTF-8 comes percent-encoded, and
// reading it as text would give other bytes.
std::string LocalPath(const QUrl& url) {
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

bool IsTextName(const std::string& name) {
    const auto endsWith = [&name](std::string_view end) {
        return name.size() > end.size() &&
               std::equal(end.rbegin(), end.rend(), name.rbegin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) ==
                          std::tolower(static_cast<unsigned char>(b));
               });
    };
    return endsWith(".txt") || endsWith(".ntx");
}

// The local files among the dropped addresses, in their order; a folder gives the text files
// directly inside it, in name order. Remote files are not decoded.
std::vector<std::string> DroppedFiles(const QMimeData* data) {
    std::vector<std::string> paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const std::string dropped = LocalPath(url);
        std::error_code error;
        if (!std::filesystem::is_directory(dropped, error)) {
            paths.push_back(dropped);
            continue;
        }
        // Listed by bytes, as Qt's listings leave out names that are not UTF-8.
        std::vector<std::string> inside;
        for (const auto& entry : std::filesystem::directory_iterator(dropped, error))
            if (IsTextName(entry.path().filename().native()) && entry.is_regular_file(error))
                inside.push_back(entry.path().native());
        std::sort(inside.begin(), inside.end());
        paths.insert(paths.end(), inside.begin(), inside.end());
    }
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

// The size of the file at path, 0 when it cannot be told: a share of the bar.
std::int64_t InputSize(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? info.st_size : 0;
}

// The most of a damage report the box lists; the rest is counted.
constexpr std::size_t DamageLines = 20;

// Whether a check found damage or something else the user should know.
bool Noteworthy(const TCheck& check) {
    return !check.Problems.empty() || !check.Notes.empty();
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle(tr("Quarlin v%1").arg(QUARLIN_VERSION));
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

    Label2 = GreyLabel(this, tr("Decodificador yEnc"), {32, 72, 107, 13});
    Label2->setObjectName("Label2");
    Label3 = GreyLabel(this, tr("Fitxers .txt i .ntx"), {37, 88, 97, 13});
    Label3->setObjectName("Label3");

    Button1 = new QPushButton(tr("&Decodificar fitxer(s)"), this);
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
    Notifier1 = new TNotifier(this);

    // The patterns are not the translators' to change.
    OpenDialog1->SetFilter(tr("Fitxers de text (*.txt, *.ntx)") + "|*.txt;*.ntx|" +
                           tr("Tots els fitxers") + "|*.*");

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

void TForm1::keyPressEvent(QKeyEvent* event) {
    // Esc asks whether to stop a run or an extraction; it means nothing otherwise.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        (FRun || FUnpacking)) {
        AskToStop();
        return;
    }
    QWidget::keyPressEvent(event);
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

QWidget* TForm1::BoxOwner() {
    // Once the window is closed, a box stands on its own, or it would not be seen.
    if (!isVisible())
        return nullptr;
    return Application ? Application->MainForm.data() : this;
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
    // The bar follows the bytes read across every input, so that it moves within a long one.
    std::vector<std::int64_t> sizes;
    std::int64_t total = 0, before = 0;
    for (const std::string& path : paths)
        total += sizes.emplace_back(InputSize(path));
    std::vector<TCheck> checked;
    // The inputs that held no section, for a run that found none at all.
    std::size_t sections = 0, sectionsBefore = 0;
    QStringList empty;
    TDecodeReports reports;
    reports.ShowName = [this, &sections](const std::string& name) {
        ++sections;
        ShowSectionName(name);
    };
    reports.ClearName = [this] { ClearSectionName(); };
    // The files written, in order, and a set to find a name among them: searching the list took
    // longer the more it held, 0.9 s in all for a run of 20000 files.
    QStringList written;
    QSet<QString> seen;
    reports.Checked = [&checked, &written, &seen](const TCheck& check) {
        checked.push_back(check);
        const QString name = QString::fromStdString(DesktopName(check.Name));
        if (!check.WholeFile && !seen.contains(name)) {
            seen.insert(name);
            written << name;
        }
    };
    reports.Pulse = [this] { Pulse(); };
    reports.Progress = [this, &before, total](std::int64_t read, std::int64_t) {
        if (total > 0)
            ProgressBar1->setValue(static_cast<int>(std::min<std::int64_t>(
                (before + read) * ProgressBar1->maximum() / total, ProgressBar1->maximum())));
    };
    // Where the run's files go: the first input's folder, or the one chosen when a folder refused.
    QString writtenIn = QFileInfo(QFile::decodeName(paths.front().c_str())).absolutePath();
    reports.OtherFolder = [this, &writtenIn](const std::string& folder, const std::string& reason) {
        std::optional<std::string> chosen = AskForFolder(folder, reason);
        if (chosen)
            writtenIn = QFile::decodeName(chosen->c_str());
        return chosen;
    };
    auto endRun = [this] {
        // Esc means nothing once the run is over, even while its boxes are open.
        FRun = nullptr;
        Button1->setEnabled(true);
        ProgressBar1->setValue(0);
    };
    // A window closed during the run ends the program only once the run has said what it found.
    const bool quitOnClose = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    // What a stop left undone: the input it came in and those after it.
    QStringList stopped;
    TDecodeRun run(std::move(reports));
    try {
        FRun = &run;
        for (std::size_t k = 0; k < paths.size(); ++k) {
            run.Decode(paths[k], k + 1 < paths.size());
            if (run.Stopped()) {
                for (std::size_t rest = k; rest < paths.size(); ++rest)
                    stopped << ShownName(paths[rest]);
                break;
            }
            before += sizes[k];
            if (sections == sectionsBefore)
                empty << ShownName(paths[k]);
            sectionsBefore = sections;
        }
        // The fill that ends a run cannot be stopped short.
        FRun = nullptr;
        run.Finish();
    } catch (const std::exception& error) {
        // Qt's own frames are built without exceptions, so the run's error stops here.
        endRun();
        Application->ShowException(error);
        empty.clear();
        written.clear();
    }
    FRun = nullptr;
    // The recovery sets beside what the run wrote, whether it ended well or in an error.
    const auto share = [this](std::uint64_t done, std::uint64_t all) {
        if (all > 0)
            ProgressBar1->setValue(static_cast<int>(done * ProgressBar1->maximum() / all));
        Pulse();
    };
    TRecoveryReport recovery;
    Button1->setEnabled(false);
    try {
        recovery = run.CheckRecovery(share);
    } catch (const std::exception& error) {
        endRun();
        Application->ShowException(error);
    }
    if (!Button1->isEnabled())
        endRun();
    QStringList told;
    if (!stopped.isEmpty()) {
        told << tr("Stopped at your request in %1").arg(stopped.first());
        if (stopped.size() > 1)
            told << tr("Not decoded: %1").arg(stopped.mid(1).join(", "));
    }
    const TUnpackReport archives = RunArchives(run);
    // A box says what went wrong; a good run, ended while the user was elsewhere, is told so,
    // before a box offers to extract what it wrote.
    if (told.isEmpty() && std::none_of(checked.begin(), checked.end(), Noteworthy) &&
        !Tells(recovery) && UnpackLines(archives).empty() && !written.isEmpty() &&
        !isActiveWindow())
        NotifyWritten(written, writtenIn);
    TRunChoice choice = ShowDamage(checked, told, &recovery, &archives);
    if (choice == TRunChoice::Repair && RepairRun(run, share))
        choice = TRunChoice::Unpack;
    if (choice == TRunChoice::Unpack)
        UnpackRun(run, share);
    // Silence after a choice would look as if nothing had happened.
    if (sections == 0 && !empty.isEmpty() && stopped.isEmpty())
        ShowNothingFound(empty);
    QApplication::setQuitOnLastWindowClosed(quitOnClose);
    if (quitOnClose && !isVisible())
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

std::optional<std::string> TForm1::AskForFolder(const std::string& folder,
                                                const std::string& reason) {
    const QString shown = QString::fromStdString(DesktopName(folder));
    TMessageBox box(QMessageBox::Warning, QApplication::applicationName(),
                    tr("The folder %1 cannot take new files: %2.\nChoose another folder for the "
                       "files of this run?")
                        .arg(shown, QString::fromLocal8Bit(reason.c_str())),
                    BoxOwner());
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.button(QMessageBox::Ok)->setText(tr("Choose a folder…"));
    if (box.exec() != QMessageBox::Ok)
        return std::nullopt;
    QFileDialog dialog(BoxOwner(), tr("Choose a folder for the decoded files"),
                       FOutputFolder.isEmpty() ? QDir::homePath() : FOutputFolder);
    dialog.setObjectName("FolderDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    FOutputFolder = dialog.selectedFiles().first();
    return QFile::encodeName(FOutputFolder).toStdString();
}

void TForm1::AskToStop() {
    if (FAsking || (FUnpacking ? FStopUnpacking : !FRun || FRun->Stopped()))
        return;
    FAsking = true;
    // The run waits while the question is open: it is asked from within the run's own pulse, or
    // the extraction's progress.
    const auto answer = QMessageBox::question(
        BoxOwner(), QApplication::applicationName(),
        FUnpacking ? tr("Stop extracting? Nothing is left half-done.")
                   : tr("Stop decoding? The section being written is finished first, and the "
                        "files are completed as they stand."),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    FAsking = false;
    if (answer != QMessageBox::Yes)
        return;
    if (FUnpacking)
        FStopUnpacking = true;
    else if (FRun)
        FRun->Stop();
}

namespace {

// A folder as the desktop shows it, the home folder as ~.
QString ShownFolder(const QString& folder) {
    const QString home = QDir::homePath();
    if (folder == home || folder.startsWith(home + '/'))
        return '~' + folder.mid(home.size());
    return folder;
}

// The first of names, and how many more there are.
QString FirstAndMore(const QString& first, qsizetype count) {
    return count == 1 ? first
                      : QCoreApplication::translate("TForm1", "%1 and %2 more")
                            .arg(first, QLocale().toString(count - 1));
}

} // namespace

void TForm1::NotifyWritten(const QStringList& names, const QString& folder) {
    // Two texts, so that a translation can make the words agree with one file or several.
    const QString text =
        names.size() == 1
            ? tr("%1 written in %2").arg(names.first(), ShownFolder(folder))
            : tr("%1 and %2 more written in %3")
                  .arg(names.first(), QLocale().toString(names.size() - 1), ShownFolder(folder));
    Notifier1->Notify(text, folder);
}

void TForm1::NotifyExtracted(const TUnpackReport& report) {
    std::vector<const TUnpackSetReport*> extracted;
    std::uint64_t files = 0;
    for (const TUnpackSetReport& set : report.Sets)
        if (set.State == TUnpackState::Extracted) {
            extracted.push_back(&set);
            files += set.Files;
        }
    if (extracted.empty())
        return;
    // One set's own folder; for several, the folder the first one's is in.
    const QFileInfo target(QFile::decodeName(extracted.front()->Target.c_str()));
    const QString folder =
        extracted.size() == 1 ? target.absoluteFilePath() : target.absolutePath();
    const QString what =
        FirstAndMore(QString::fromStdString(DesktopName(extracted.front()->Set.Name)),
                     static_cast<qsizetype>(extracted.size()));
    Notifier1->Notify(
        (files == 1 ? tr("%1: %2 file extracted in %3") : tr("%1: %2 files extracted in %3"))
            .arg(what, QLocale().toString(static_cast<qulonglong>(files)), ShownFolder(folder)),
        folder);
}

void TForm1::ShowNothingFound(const QStringList& inputs) {
    QStringList lines;
    for (const QString& input : inputs)
        lines << tr("%1: no yEnc data").arg(input);
    ShowList(QMessageBox::Information, lines);
}

void TForm1::ShowSectionName(const std::string& name) {
    const QString text = QString::fromStdString(DesktopName(name));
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

bool TForm1::Tells(const TRecoveryReport& recovery) {
    bool renamed = false;
    for (const TRecoverySetReport& set : recovery.Sets)
        for (const TRecoveryFile& file : set.Files)
            renamed = renamed || file.Renamed;
    return recovery.DamageRemains || recovery.CanRepair || renamed || !recovery.Problems.empty();
}

TRunChoice TForm1::ShowDamage(const std::vector<TCheck>& checks, const QStringList& before,
                              const TRecoveryReport* recovery, const TUnpackReport* archives) {
    QStringList lines = before;
    // The whole files first: past the box's lines, a file mostly missing would hide behind the
    // lines of its parts.
    for (const bool whole : {true, false})
        for (const TCheck& check : checks)
            if (check.WholeFile == whole && Noteworthy(check))
                lines << QString::fromStdString(DescribeCheck(check, WindowFace()));
    // What the sets say of every file they hold, once there is something to say.
    if (recovery && (!lines.isEmpty() || Tells(*recovery)))
        for (const std::string& line : RecoveryLines(*recovery, WindowFace()))
            lines << QString::fromStdString(line);
    const bool unpack = archives && archives->CanUnpack;
    QStringList unready;
    if (archives)
        for (const TUnpackSetReport& set : archives->Sets)
            if (set.State != TUnpackState::Ready)
                for (const std::string& line : UnpackSetLines(set, WindowFace()))
                    unready << QString::fromStdString(line);
    lines << unready;
    const bool damage = !lines.isEmpty();
    QMessageBox::Icon icon = QMessageBox::Warning;
    if (lines.isEmpty() && unpack) {
        // A good run says nothing; with a set to extract it says what it checked, or what is ready.
        icon = QMessageBox::Information;
        if (recovery)
            for (const std::string& line : RecoveryLines(*recovery, WindowFace()))
                lines << QString::fromStdString(line);
        if (lines.isEmpty())
            for (const TUnpackSetReport& set : archives->Sets)
                if (set.State == TUnpackState::Ready)
                    lines << tr("%1: ready to extract")
                                 .arg(QString::fromStdString(DesktopName(set.Set.Volumes.front())));
    }
    QStringList actions;
    std::vector<TRunChoice> choices;
    if (recovery && recovery->CanRepair) {
        actions << tr("&Reparar");
        choices.push_back(TRunChoice::Repair);
    }
    if (unpack) {
        actions << tr("&Extreure");
        choices.push_back(TRunChoice::Unpack);
    }
    const int chosen = damage ? TDamageBox(checks, before, recovery, unready, lines.join('\n'),
                                           WindowFace(), BoxOwner())
                                    .Ask(actions)
                              : ShowList(icon, lines, actions);
    return chosen < 0 ? TRunChoice::Ok : choices[static_cast<std::size_t>(chosen)];
}

bool TForm1::RepairRun(TDecodeRun& run, const TRecoveryProgress& progress) {
    TRecoveryReport repaired;
    if (!RunBusy(tr("Reparar"), [&] { repaired = run.Repair(progress); }))
        return false;
    QStringList lines;
    for (const std::string& line : RecoveryLines(repaired, WindowFace()))
        lines << QString::fromStdString(line);
    const bool unpack = RunArchives(run).CanUnpack;
    return ShowList(repaired.DamageRemains ? QMessageBox::Warning : QMessageBox::Information, lines,
                    unpack ? QStringList{tr("&Extreure")} : QStringList()) == 0;
}

bool TForm1::RunBusy(const QString& label, const std::function<void()>& work) {
    Button1->setEnabled(false);
    Label1->setText(label);
    const auto idle = [this] {
        ClearSectionName();
        Button1->setEnabled(true);
        ProgressBar1->setValue(0);
    };
    try {
        work();
    } catch (const std::exception& error) {
        idle();
        Application->ShowException(error);
        return false;
    }
    idle();
    return true;
}

TUnpackReport TForm1::RunArchives(TDecodeRun& run) {
    try {
        return run.Archives();
    } catch (const std::exception& error) {
        Application->ShowException(error);
        return {};
    }
}

std::optional<std::string> TForm1::AskForPassword(const std::string& archive, bool wrong) {
    QInputDialog dialog(BoxOwner());
    dialog.setWindowTitle(QApplication::applicationName());
    dialog.setLabelText((wrong ? tr("The password was wrong. %1 is encrypted. Password:")
                               : tr("%1 is encrypted. Password:"))
                            .arg(QString::fromStdString(archive)));
    dialog.setTextEchoMode(QLineEdit::Password);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue().toStdString();
}

void TForm1::UnpackRun(TDecodeRun& run, const TRecoveryProgress& progress) {
    QMessageBox question(QMessageBox::Question, QApplication::applicationName(),
                         tr("Voleu extreure els arxius, cadascun en una carpeta al seu costat?"),
                         QMessageBox::Yes | QMessageBox::No, BoxOwner());
    question.setDefaultButton(QMessageBox::Yes);
    auto* remove = new QCheckBox(tr("Esborra els arxius i els fitxers de recuperació després"));
    question.setCheckBox(remove);
    if (question.exec() != QMessageBox::Yes)
        return;
    // The keyboard goes back to the window, whose bar follows the extraction, so that the end can
    // tell a user who went elsewhere meanwhile.
    if (isVisible())
        activateWindow();
    TUnpackOptions options;
    options.RemoveArchives = remove->isChecked();
    options.Password = [this](const std::string& archive, bool wrong) {
        return AskForPassword(archive, wrong);
    };
    options.Progress = progress;
    options.Stopped = [this] { return FStopUnpacking; };
    FUnpacking = true;
    FStopUnpacking = false;
    TUnpackReport report;
    const bool done = RunBusy(tr("Extreure"), [&] { report = run.Unpack(options); });
    FUnpacking = false;
    if (!done)
        return;
    if (!isActiveWindow())
        NotifyExtracted(report);
    QStringList lines;
    for (const std::string& line : UnpackLines(report, WindowFace()))
        lines << QString::fromStdString(line);
    ShowList(report.Incomplete ? QMessageBox::Warning : QMessageBox::Information, lines);
}

int TForm1::ShowList(QMessageBox::Icon icon, const QStringList& lines, const QStringList& actions) {
    if (lines.isEmpty())
        return -1;
    QStringList shown = lines.mid(0, DamageLines);
    if (lines.size() > static_cast<qsizetype>(DamageLines))
        shown << tr("and %1 more")
                     .arg(QLocale().toString(lines.size() - static_cast<qsizetype>(DamageLines)));
    // Past what the box lists, the whole list goes in its details.
    TMessageBox box(icon, QApplication::applicationName(), shown.join('\n'), BoxOwner(),
                    lines.size() > static_cast<qsizetype>(DamageLines) ? lines.join('\n')
                                                                       : QString());
    QList<QPushButton*> buttons;
    for (const QString& action : actions)
        buttons << box.addButton(action, QMessageBox::AcceptRole);
    box.exec();
    return static_cast<int>(buttons.indexOf(box.clickedButton()));
}
