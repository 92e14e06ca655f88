#include "window/Application.h"
#include "window/OpenDialog.h"
#include "window/Unit1.h"

#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs action on the next modal widget of type T once it has become the active window: only then
// does it take typed keys.
template <class T> void WhenModal(std::function<void(T*)> action) {
    auto* timer = new QTimer(qApp);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, action] {
        auto* widget = qobject_cast<T*>(QApplication::activeModalWidget());
        if (widget && QApplication::activeWindow() == widget) {
            timer->stop();
            timer->deleteLater();
            action(widget);
        } else if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
            qWarning("no modal %s appeared", T::staticMetaObject.className());
        }
    });
    timer->start(10);
}

// Types names into the dialog and confirms them, as a user would.
void ChooseFiles(const QString& directory, const QStringList& names) {
    WhenModal<TOpenDialog>([directory, names](TOpenDialog* dialog) {
        dialog->setDirectory(directory);
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        QStringList quoted;
        for (const QString& name : names)
            quoted << '"' + name + '"';
        edit->setText(names.size() == 1 ? names.first() : quoted.join(' '));
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

// What a box said, once it has been shown and closed with OK.
struct TBoxSeen {
    int Count = 0;
    QString Title, Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
};

void CloseNextBox(TBoxSeen& seen) {
    WhenModal<QMessageBox>([&seen](QMessageBox* box) {
        ++seen.Count;
        seen.Title = box->windowTitle();
        seen.Text = box->text();
        seen.Icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
}

// The window's state each time it handles events during a run.
struct TRunState {
    QString Label;
    int Position, Maximum;
    bool OutputExists;
    bool operator==(const TRunState&) const = default;
};

} // namespace

namespace QTest {
template <> char* toString(const TRunState& state) {
    return qstrdup(QString("{'%1' %2/%3 %4}")
                       .arg(state.Label)
                       .arg(state.Position)
                       .arg(state.Maximum)
                       .arg(state.OutputExists ? "exists" : "new")
                       .toUtf8());
}
} // namespace QTest

class TWindowTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir FDir;
    QString Path(const QString& name) const { return FDir.path() + '/' + name; }
    void Write(const QString& name, const std::string& text) {
        WriteFile(Path(name).toStdString(), text);
    }
    std::string Read(const QString& name) { return ReadFile(Path(name).toStdString()); }

    // Samples the window whenever the run lets it handle events, until stopped.
    QList<TRunState> FStates;
    QTimer* FSampler = nullptr;
    void StartSampling() {
        FStates.clear();
        FSampler = new QTimer(this);
        connect(FSampler, &QTimer::timeout, this, [this] {
            if (Form1->Button1->isEnabled())
                return; // not running
            const TRunState state{Form1->Label1->text(), Form1->ProgressBar1->value(),
                                  Form1->ProgressBar1->maximum(),
                                  QFile::exists(Path(Form1->Label1->text()))};
            if (FStates.isEmpty() || !(FStates.last() == state))
                FStates << state;
        });
        FSampler->start(0);
    }
    void StopSampling() { delete std::exchange(FSampler, nullptr); }

    void ClickButton() { QTest::mouseClick(Form1->Button1, Qt::LeftButton); }

  private slots:
    void init() {
        Form1 = new TForm1;
        Form1->show();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
    }

    void cleanup() {
        StopSampling();
        delete std::exchange(Form1, nullptr);
    }

    void windowSettings() {
        QCOMPARE(Form1->windowTitle(), QString("Quarlin v0.3"));
        QCOMPARE(QApplication::applicationName(), QString("Quarlin"));
        QCOMPARE(Form1->size(), QSize(171, 111));
        QCOMPARE(Form1->minimumSize(), Form1->maximumSize());
        QVERIFY(Form1->windowFlags().testFlag(Qt::Tool));
        QVERIFY(Form1->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!Form1->windowFlags().testFlag(Qt::WindowMinMaxButtonsHint));
        QVERIFY(Form1->testAttribute(Qt::WA_QuitOnClose));
        QCOMPARE(Form1->palette().color(QPalette::Window),
                 Form1->palette().color(QPalette::Button));
        QCOMPARE(Form1->font().family(), QString("MS Sans Serif"));
        QCOMPARE(Form1->font().pixelSize(), 11);
        QVERIFY(!Form1->windowIcon().isNull());
        // Centred on the screen when first shown.
        const QPoint offset =
            Form1->frameGeometry().center() - Form1->screen()->availableGeometry().center();
        QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
                 qPrintable(QString("%1,%2 off centre").arg(offset.x()).arg(offset.y())));
    }

    void components_data() {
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
        QCOMPARE(Form1->Button1->nextInFocusChain(), Form1->ProgressBar1);
        QCOMPARE(QApplication::focusWidget(), Form1->Button1);
    }

    void dialogSettings() {
        TOpenDialog* dialog = Form1->OpenDialog1;
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        QVERIFY(dialog->isSizeGripEnabled());
        QCOMPARE(dialog->nameFilters(), QStringList({"Fitxers de text (*.txt, *.ntx) (*.txt *.ntx)",
                                                     "Tots els fitxers (*)"}));
        // The combo box shows the descriptions as they are written, the first one chosen.
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        QVERIFY(types);
        QCOMPARE(types->count(), 2);
        QCOMPARE(types->itemText(0), QString("Fitxers de text (*.txt, *.ntx)"));
        QCOMPARE(types->itemText(1), QString("Tots els fitxers"));
        QCOMPARE(types->currentIndex(), 0);
        QVERIFY(dialog->ReadOnlyBox() && !dialog->ReadOnlyBox()->text().isEmpty());
    }

    void filterConversion_data() {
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
        WhenModal<TOpenDialog>([&shown](TOpenDialog* dialog) {
            shown = true;
            dialog->reject();
        });
        ClickButton();
        QVERIFY(shown);
        QVERIFY(Form1->Button1->isEnabled());
        QCOMPARE(Form1->ProgressBar1->maximum(), 100);
        QCOMPARE(Form1->ProgressBar1->value(), 0);
        QCOMPARE(Form1->Label1->text(), QString());
    }

    void oneFile() {
        Write("one.txt", YEncodeSection("one.bin", "data", 4));
        ChooseFiles(FDir.path(), {"one.txt"});
        StartSampling();
        ClickButton();
        StopSampling();
        QCOMPARE(Read("one.bin"), std::string("data"));
        QCOMPARE(FStates, (QList<TRunState>{{"one.bin", 0, 0, false}}));
        QVERIFY(Form1->Button1->isEnabled());
        QCOMPARE(Form1->ProgressBar1->value(), 0);
        QCOMPARE(Form1->ProgressBar1->maximum(), 0);
        QCOMPARE(Form1->Label1->text(), QString());
    }

    void threeFilesMoveTheBarAndShowEachSection() {
        Write("a.txt", YEncodeSection("a1.bin", "1", 1) + YEncodeSection("a2.bin", "2", 1));
        Write("b.txt", "no section here\r\n" + YEncodeSection("b.bin", "2", 1));
        Write("c.txt", YEncodeSection("c.bin", "3", 1));
        ChooseFiles(FDir.path(), {"a.txt", "b.txt", "c.txt"});
        StartSampling();
        ClickButton();
        StopSampling();
        // Each name is shown before its output is written, and cleared once it is done.
        QCOMPARE(FStates, (QList<TRunState>{{"a1.bin", 0, 2, false},
                                            {"a2.bin", 0, 2, false},
                                            {"b.bin", 1, 2, false},
                                            {"c.bin", 2, 2, false}}));
        QCOMPARE(Read("a1.bin") + Read("a2.bin") + Read("b.bin") + Read("c.bin"),
                 std::string("1223"));
        QCOMPARE(Form1->ProgressBar1->value(), 0);
        QCOMPARE(Form1->ProgressBar1->maximum(), 2);
        QCOMPARE(Form1->Label1->text(), QString());
        QVERIFY(Form1->Button1->isEnabled());
    }

    void anErrorEndsTheRunInOneBox() {
        Write("1.txt", YEncodeSection("first.bin", "1", 1));
        Write("2.txt", "=ybegin line=128 size=x name=broken.bin\r\n");
        Write("3.txt", YEncodeSection("third.bin", "3", 1));
        ChooseFiles(FDir.path(), {"1.txt", "2.txt", "3.txt"});
        TBoxSeen box;
        CloseNextBox(box);
        ClickButton();
        QTest::qWait(100); // time for a second box, which must not come
        QCOMPARE(box.Count, 1);
        QCOMPARE(box.Title, QString("Quarlin"));
        QCOMPARE(box.Text, QString("'x' is not a valid integer value"));
        QCOMPARE(box.Icon, QMessageBox::Critical);
        QCOMPARE(Read("first.bin"), std::string("1"));
        QVERIFY(!QFile::exists(Path("third.bin")));
        QVERIFY(Form1->Button1->isEnabled());
        QCOMPARE(Form1->ProgressBar1->value(), 0);
        QCOMPARE(Form1->ProgressBar1->maximum(), 2);
        QCOMPARE(Form1->Label1->text(), QString("broken.bin"));
    }

    void aTypedNameOfAMissingFileIsReported() {
        ChooseFiles(FDir.path(), {"missing.txt"});
        TBoxSeen box;
        CloseNextBox(box);
        ClickButton();
        QCOMPARE(box.Count, 1);
        QCOMPARE(box.Text, "Cannot open file " + Path("missing.txt"));
        QVERIFY(Form1->Button1->isEnabled());
    }

    void altDStartsARun() {
        bool shown = false;
        WhenModal<TOpenDialog>([&shown](TOpenDialog* dialog) {
            shown = true;
            dialog->reject();
        });
        QTest::keyClick(Form1, Qt::Key_D, Qt::AltModifier);
        QTRY_VERIFY(shown);
        QTRY_VERIFY(Form1->Button1->isEnabled());
    }

    void aRunningRunRefusesASecondOne() {
        Write("a.txt", YEncodeSection("a.bin", "1", 1) + YEncodeSection("b.bin", "2", 1));
        ChooseFiles(FDir.path(), {"a.txt"});
        int attempts = 0, secondDialogs = 0;
        auto* watcher = new QTimer(this);
        connect(watcher, &QTimer::timeout, this, [&] {
            if (attempts > 0)
                if (auto* dialog = qobject_cast<TOpenDialog*>(QApplication::activeModalWidget())) {
                    ++secondDialogs;
                    dialog->reject();
                }
            if (!Form1->Button1->isEnabled() && attempts < 2) {
                ++attempts; // inside the run: try the button and its shortcut
                QTest::mouseClick(Form1->Button1, Qt::LeftButton);
                QTest::keyClick(Form1, Qt::Key_D, Qt::AltModifier);
            }
        });
        watcher->start(0);
        ClickButton();
        QTest::qWait(300); // Alt+D clicks a moment later, if at all
        delete watcher;
        QCOMPARE(attempts, 2);
        QCOMPARE(secondDialogs, 0);
        QCOMPARE(Read("a.bin") + Read("b.bin"), std::string("12"));
    }
};

int main(int argc, char** argv) {
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    application.setApplicationName("Quarlin");
    TWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WindowTest.moc"
