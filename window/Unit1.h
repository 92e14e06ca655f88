#pragma once

#include "decoding/Report.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class TNotifier;
class TOpenDialog;
class TDecodeRun;
struct TCheck;

// What the box at a run's end was answered with: OK, Reparar or Extreure.
enum class TRunChoice { Ok, Repair, Unpack };

// The main window: one button that decodes the chosen files, a bar that follows them and a label
// with the name of the section being decoded.
class TForm1 : public QWidget {
    Q_OBJECT

  public:
    explicit TForm1(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QPushButton* Button1;
    QProgressBar* ProgressBar1;
    TOpenDialog* OpenDialog1;
    TNotifier* Notifier1;

    // The decode run: asks for files and decodes them in turn.
    void Button1Click();
    // Decodes the files at paths in turn, as one run, the bar following the bytes read. An error
    // ends the run in the error box; damage found, and what a stop left undone, show in one box
    // when the run is over.
    void DecodeFiles(const std::vector<std::string>& paths);
    // Whether no run is going on, so that a new one may start.
    bool Idle() const;

    // The run's reports: a section starts (the window catches up on its events) and ends, and the
    // window catches up during a long one.
    void ShowSectionName(const std::string& name);
    void ClearSectionName();
    void Pulse();
    // The box that says what the run found damaged or missing, from the checks as the run gave
    // them, sound ones too: after the lines before, each file's verdict with a strip of its bytes,
    // and in its details the whole files' lines ahead of the sections', what the recovery sets say
    // of their files when there is something to say, and the archive sets that cannot be
    // extracted yet; nothing when all is well. With a "Reparar" button when the sets can mend
    // their files and an "Extreure" button when an archive set can be extracted; a good run with
    // such a set gets a box that says so. Which one was chosen.
    TRunChoice ShowDamage(const std::vector<TCheck>& checks, const QStringList& before = {},
                          const TRecoveryReport* recovery = nullptr,
                          const TUnpackReport* archives = nullptr);
    // Repairs the run's recovery sets, the bar following, and says what was repaired in a box,
    // with "Extreure" when an archive set can then be extracted: whether it was chosen.
    bool RepairRun(TDecodeRun& run, const TRecoveryProgress& progress);
    // Asks whether to extract the run's archive sets and remove them afterwards; then extracts
    // them, the bar following and Esc asking whether to stop, and says what was extracted.
    void UnpackRun(TDecodeRun& run, const TRecoveryProgress& progress);
    // The run's archive sets, or none when they cannot be looked at (the error is shown).
    TUnpackReport RunArchives(TDecodeRun& run);
    // An encrypted archive's password, asked for after a wrong one too; nothing gives up.
    std::optional<std::string> AskForPassword(const std::string& archive, bool wrong);
    // The input's folder refuses new files (reason): asks for another one, for the rest of the run.
    std::optional<std::string> AskForFolder(const std::string& folder, const std::string& reason);
    // Esc during a run: asks whether to stop it once the section being written is; during an
    // extraction, whether to stop that.
    void AskToStop();
    // The desktop's notification of what a run wrote into folder, for a window that is not the
    // active one as the run ends.
    void NotifyWritten(const QStringList& names, const QString& folder);
    // The same for the sets an extraction wrote.
    void NotifyExtracted(const TUnpackReport& report);
    // The box that says which inputs held no yEnc data, for a run that found none.
    void ShowNothingFound(const QStringList& inputs);

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    bool FCentred = false;
    // The run going on, if any, and whether the user is being asked to stop it.
    TDecodeRun* FRun = nullptr;
    bool FAsking = false;
    // Whether an extraction is going on, and whether the user asked it to stop.
    bool FUnpacking = false;
    bool FStopUnpacking = false;
    // The folder last chosen for a run's files, where the next such question starts.
    QString FOutputFolder;

    // Whom a box belongs to: the window, or nobody once the window is closed.
    QWidget* BoxOwner();
    // One box of lines: at most 20 and a count of the rest, and the whole list in its details;
    // with a button for each of actions, in order: the one chosen, or -1 for OK.
    int ShowList(QMessageBox::Icon icon, const QStringList& lines, const QStringList& actions = {});
    // Runs work with the window busy, saying label, the bar following it: whether it ended without
    // an error, which is shown.
    bool RunBusy(const QString& label, const std::function<void()>& work);
    // Whether the recovery sets have something to tell: damage, a repair, a rename, a problem.
    static bool Tells(const TRecoveryReport& recovery);
};

// The one main window, for the run's reports.
extern TForm1* Form1;
