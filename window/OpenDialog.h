#pragma once

#include <QByteArray>
#include <QFileDialog>
#include <QMargins>
#include <QObject>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QScreen;
class QWidget;

// The dialog that TOpenDialog shows: several files at once, and typed names of files that do not
// exist are let through for the run to report. Folders are for finding files, never a choice.
class TFileDialog : public QFileDialog {
    Q_OBJECT

  public:
    explicit TFileDialog(QWidget* parent = nullptr);

    // The chosen files' full paths, in the dialog's order.
    const QStringList& Files() const { return FFiles; }
    QCheckBox* ReadOnlyBox() const { return FReadOnly; }
    QLineEdit* FileNameEdit() const { return FFileName; }

    // The name field's text once the folder has changed from one to the other: a typed name with
    // a folder part is made relative to the new folder, or dropped when it lies outside it.
    static QString FollowFolder(const QString& typed, const QString& from, const QString& to);

  public slots:
    void accept() override;
    void done(int result) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    QStringList FFiles;
    QCheckBox* FReadOnly = nullptr;
    QPushButton* FOpenButton = nullptr;
    QLineEdit* FFileName = nullptr;
    // The folder the typed names are relative to.
    QString FFolder;

    void HideCompletions();
    // Whether the window manager's frame has been seen since the dialog was shown.
    bool FFramed = false;
    static QMargins FrameOf(const QWidget* window);
    // Shrinks the dialog to the screen's room for windows, less its frame, and with keepPlace
    // moves it into that room.
    void FitScreen(QScreen* screen, const QMargins& frame, bool keepPlace);
};

// The open-file dialog as a component of the window: its settings, and what the user left in it
// last time. Each Execute shows a new TFileDialog, so nothing watches folders while it is closed.
class TOpenDialog : public QObject {
    Q_OBJECT

  public:
    explicit TOpenDialog(QWidget* parent);

    // Sets the entries from "description|pattern;pattern|description|pattern...". The dialog opens
    // with the first one chosen.
    void SetFilter(const QString& filter);
    // Shows the dialog modally; false when the user cancels.
    bool Execute();
    // The chosen files' full paths, in the dialog's order.
    const QStringList& Files() const { return FFiles; }

    // Turns the "|"-separated filter into Qt's name filters: "Text (*.txt)|*.txt;*.ntx" gives
    // "Text (*.txt) (*.txt *.ntx)". "*.*" means every file, as "*" does to Qt.
    static QStringList ConvertFilter(const QString& filter);

  private:
    QWidget* FParent;
    QStringList FFilters;
    QStringList FFiles;
    // Where the last dialog was left: its folder, layout, place and size, typed name and box.
    QString FDirectory;
    QByteArray FState;
    QRect FGeometry;
    QString FFileName;
    bool FReadOnly = false;
};
