#pragma once

#include <QFileDialog>
#include <QStringList>

class QCheckBox;
class QPushButton;

// The open-file dialog: several files at once, a filter in the "description|patterns|..." form, and
// typed names of files that do not exist are let through for the run to report.
class TOpenDialog : public QFileDialog {
    Q_OBJECT

  public:
    explicit TOpenDialog(QWidget* parent = nullptr);

    // Sets the entries from "description|pattern;pattern|description|pattern...", choosing the
    // first.
    void SetFilter(const QString& filter);
    // Shows the dialog modally; false when the user cancels.
    bool Execute();
    // The chosen files' full paths, in the dialog's order.
    const QStringList& Files() const { return FFiles; }

    // Turns the "|"-separated filter into Qt's name filters: "Text (*.txt)|*.txt;*.ntx" gives
    // "Text (*.txt) (*.txt *.ntx)". "*.*" means every file, as "*" does to Qt.
    static QStringList ConvertFilter(const QString& filter);

    QCheckBox* ReadOnlyBox() const { return FReadOnly; }

  public slots:
    void accept() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QStringList FFiles;
    QCheckBox* FReadOnly = nullptr;
    QPushButton* FOpenButton = nullptr;
};
