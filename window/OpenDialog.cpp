#include "window/OpenDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

TOpenDialog::TOpenDialog(QWidget* parent) : QFileDialog(parent) {
    // Qt's own dialog, so that it can take typed names of missing files and the read-only box.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::HideNameFilterDetails);
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    setSizeGripEnabled(true);

    FReadOnly = new QCheckBox(tr("Obre com a només lectura"), this);
    FReadOnly->setObjectName("ReadOnlyBox");
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(FReadOnly, grid->rowCount(), 0, 1, grid->columnCount());

    // Qt disables Open while the typed text names no existing file; typed text is always allowed.
    if (auto* buttons = findChild<QDialogButtonBox*>()) {
        FOpenButton = buttons->button(QDialogButtonBox::Open);
        if (FOpenButton)
            FOpenButton->installEventFilter(this);
    }
    if (auto* edit = findChild<QLineEdit*>("fileNameEdit"); edit && FOpenButton)
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (!text.trimmed().isEmpty())
                FOpenButton->setEnabled(true);
        });
}

void TOpenDialog::SetFilter(const QString& filter) {
    const QStringList filters = ConvertFilter(filter);
    setNameFilters(filters);
    if (!filters.isEmpty())
        selectNameFilter(filters.first());
}

QStringList TOpenDialog::ConvertFilter(const QString& filter) {
    QStringList result;
    const QStringList parts = filter.split('|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            if (pattern.trimmed() == "*.*")
                pattern = "*";
        result << parts[i] + " (" + patterns.join(' ') + ")";
    }
    return result;
}

bool TOpenDialog::Execute() {
    FFiles.clear();
    return exec() == QDialog::Accepted && !FFiles.isEmpty();
}

void TOpenDialog::accept() {
    const QStringList files = selectedFiles();
    if (files.isEmpty())
        return;
    // A typed directory is for Qt to open, not a file to decode.
    if (files.size() == 1 && QFileInfo(files.first()).isDir()) {
        QFileDialog::accept();
        return;
    }
    FFiles = files;
    // QFileDialog::accept would refuse names of missing files; the run reports them instead.
    QDialog::accept();
}

bool TOpenDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FOpenButton && event->type() == QEvent::EnabledChange &&
        !FOpenButton->isEnabled()) {
        const auto* edit = findChild<QLineEdit*>("fileNameEdit");
        if (edit && !edit->text().trimmed().isEmpty())
            FOpenButton->setEnabled(true);
    }
    return QFileDialog::eventFilter(watched, event);
}
