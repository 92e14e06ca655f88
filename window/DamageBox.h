#pragma once

#include "decoding/report/Summary.h"

#include <QList>
#include <QMessageBox>
#include <QStringList>

#include <vector>

class QVBoxLayout;
class QScrollArea;
class TByteStrip;

// The box at a run's end that says what it found damaged or missing, to be taken in at a glance:
// each file's verdict in a line with a strip of its bytes under it, the lines that are about no
// one file (where a stop left the run, a name taken, a set's damage, an archive to repair first),
// a legend of the strips' states, and every line of the run under "Show Details...".
class TDamageBox : public QMessageBox {
    Q_OBJECT

  public:
    // checks as the run reported them, sound ones too; before, the lines ahead of the files;
    // recovery, the sets' report, if any; after, the archive sets' lines; details, every line.
    TDamageBox(const std::vector<TCheck>& checks, const QStringList& before,
               const TRecoveryReport* recovery, const QStringList& after, const QString& details,
               const TFace& face, QWidget* parent);

    // The strips, in the order of their files' lines.
    QList<TByteStrip*> Strips() const { return FStrips; }
    // Adds a button for each of actions, in order, and shows the box: the one chosen, or -1 for
    // OK.
    int Ask(const QStringList& actions);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* FBody = nullptr;
    QScrollArea* FScroll = nullptr;
    QWidget* FList = nullptr;
    QList<TByteStrip*> FStrips;
    QVBoxLayout* FLegend = nullptr;
    QList<QWidget*> FLegendEntries;

    void Fit();
};
