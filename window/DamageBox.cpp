#include "window/DamageBox.h"

#include "window/ByteStrip.h"
#include "window/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The most files the box pictures; the rest are counted, and their lines are in the details.
constexpr std::size_t ShownFiles = 20;
// The most of one line the box lays out: a stop's list of inputs not decoded can be long, and all
// of it is in the details.
constexpr qsizetype ShownChars = 2000;

// A line that wraps between words, and within a word wider than the box, such as a long name; a
// label still, so that it is read out as text.
class TWrappedLine : public QLabel {
  public:
    TWrappedLine(const QString& text, QWidget* parent)
        : QLabel(text.size() > ShownChars ? text.left(ShownChars) + QChar(0x2026) : text, parent) {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
    }

    int heightForWidth(int width) const override {
        QTextLayout layout;
        return LayOut(layout, width);
    }
    QSize sizeHint() const override {
        const int width = fontMetrics().horizontalAdvance(text()) + 1;
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override {
        return {fontMetrics().averageCharWidth() * 4, fontMetrics().height()};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        QTextLayout layout;
        LayOut(layout, width());
        layout.draw(&painter, {0, 0});
    }

  private:
    int LayOut(QTextLayout& layout, int width) const {
        layout.setText(text());
        layout.setFont(font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal y = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition({0, y});
            y += line.height();
        }
        layout.endLayout();
        return static_cast<int>(std::ceil(y));
    }
};

QString Text(const std::string& line) {
    return QString::fromStdString(line);
}

// Whether the file has something to tell: a sound file that no set speaks of has not.
bool Tells(const TFileSummary& file) {
    return file.DamagedParts > 0 || !file.FileProblems.empty() || file.Noted ||
           file.Recovery != TSetVerdict::None;
}

// Whether a file's own line says what the set says of the set's file.
bool Summarised(const std::vector<TFileSummary>& files, const TRecoveryFile& file) {
    return file.FromRun && std::any_of(files.begin(), files.end(), [&file](const TFileSummary& f) {
               return f.Recovery != TSetVerdict::None &&
                      (f.Name == file.Name || f.Name == file.FoundAs);
           });
}

// The legend's entries in the order a file's life goes, and that of bytes no check covered.
const std::vector<std::optional<TRangeState>> LegendOrder = {
    TRangeState::Verified, TRangeState::SetVerified, TRangeState::Repaired,
    TRangeState::Damaged,  TRangeState::Missing,     std::nullopt};
// Between the legend's entries.
constexpr int LegendSpacing = 12;

} // namespace

TDamageBox::TDamageBox(const std::vector<TCheck>& checks, const QStringList& before,
                       const TRecoveryReport* recovery, const QStringList& after,
                       const QString& details, const TFace& face, QWidget* parent)
    : QMessageBox(Warning, QApplication::applicationName(), QString(), Ok, parent) {
    // Set first: details lay the box out anew, which would put the label back.
    setDetailedText(details);
    const std::vector<TFileSummary> files = Summarise(checks, recovery);
    FList = new QWidget;
    FList->setObjectName("DamageList");
    auto* column = new QVBoxLayout(FList);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QStringList lines;
    const auto addLine = [&](const QString& line) {
        lines << line;
        column->addWidget(new TWrappedLine(line, FList));
    };
    for (const QString& line : before)
        addLine(line);
    for (const TCheck& check : checks)
        if (check.InputNote)
            addLine(Text(DescribeCheck(check, face)));
    // A file the set renamed is named so ahead of its line, which gives the set's name.
    if (recovery)
        for (const TRecoverySetReport& set : recovery->Sets)
            for (const TRecoveryFile& file : set.Files)
                if (file.Renamed)
                    addLine(Text(RenameLine(file, face)));
    std::vector<bool> shown(LegendOrder.size(), false);
    std::int64_t more = 0;
    for (const TFileSummary& file : files) {
        if (!Tells(file))
            continue;
        if (static_cast<std::size_t>(FStrips.size()) == ShownFiles) {
            ++more;
            continue;
        }
        const QString verdict = Text(SummaryLine(file, face));
        addLine(verdict);
        auto* strip = new TByteStrip(file.Ranges, file.Size, FList);
        strip->setObjectName("ByteStrip");
        strip->setAccessibleName(verdict);
        column->addWidget(strip);
        column->addSpacing(4);
        FStrips << strip;
        for (const TByteRange& range : file.Ranges)
            shown[std::find(LegendOrder.begin(), LegendOrder.end(), range.State) -
                  LegendOrder.begin()] = true;
        shown.back() = shown.back() || strip->HasUnchecked();
    }
    if (more > 0)
        addLine(Text(MoreFilesLine(more, face)));
    if (recovery) {
        for (const TFinding& problem : recovery->Problems)
            addLine(Text(Words(problem, face)));
        for (const TRecoverySetReport& set : recovery->Sets) {
            for (const TRecoveryFile& file : set.Files)
                if (!Summarised(files, file) && file.Says != TRecoveryLine::Verified)
                    addLine(Text(RecoveryFileLine(set, file, face)));
            if (const std::string line = SetSummaryLine(set, face); !line.empty())
                addLine(Text(line));
        }
    }
    for (const QString& line : after)
        addLine(line);
    setText(lines.join('\n'));

    // Each state the strips show, its colour and pattern beside its word.
    auto* legend = new QWidget;
    legend->setObjectName("DamageLegend");
    FLegend = new QVBoxLayout(legend);
    FLegend->setContentsMargins(0, 0, 0, 0);
    for (std::size_t k = 0; k < LegendOrder.size(); ++k) {
        if (!shown[k])
            continue;
        const std::optional<TRangeState> state = LegendOrder[k];
        const QString word = Text(state ? StateWord(*state, face) : UncheckedWord(face));
        auto* entry = new QWidget(legend);
        entry->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        auto* swatch = new TByteStrip(
            state ? std::vector<TByteRange>{{0, 1, *state}} : std::vector<TByteRange>{}, 1, entry);
        swatch->setFixedSize(24, 14);
        swatch->setAccessibleName(word);
        auto* label = new QLabel(word, entry);
        label->setTextFormat(Qt::PlainText);
        row->addWidget(swatch);
        row->addWidget(label);
        FLegendEntries << entry;
    }

    FScroll = new QScrollArea;
    FScroll->setObjectName("DamageScroll");
    FScroll->setFrameShape(QFrame::NoFrame);
    FScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FScroll->setWidget(FList);
    FScroll->viewport()->setAutoFillBackground(false);
    FList->setAutoFillBackground(false);
    FBody = new QWidget(this);
    FBody->setObjectName("DamageBody");
    auto* body = new QVBoxLayout(FBody);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(8);
    body->addWidget(FScroll);
    body->addWidget(legend);
    TakeLabelsPlace(this, FBody);
}

int TDamageBox::Ask(const QStringList& actions) {
    QList<QPushButton*> buttons;
    for (const QString& action : actions)
        buttons << addButton(action, QMessageBox::AcceptRole);
    exec();
    return static_cast<int>(buttons.indexOf(clickedButton()));
}

void TDamageBox::showEvent(QShowEvent* event) {
    Fit();
    QMessageBox::showEvent(event);
}

void TDamageBox::Fit() {
    const QSize room = TextRoom(this);
    int widest = 0;
    for (const QLabel* line : FList->findChildren<QLabel*>())
        widest = std::max(widest, line->fontMetrics().horizontalAdvance(line->text().left(1000)));
    // Strips long enough to tell small ranges apart, however short the lines.
    const int width = std::clamp(widest + 2, std::min(360, room.width()), room.width());
    const int height = FList->layout()->totalHeightForWidth(width);
    FList->setFixedSize(width, height);
    FitView(FScroll, width, height, room);
    // The legend's entries in rows no wider than the strips.
    while (QLayoutItem* row = FLegend->takeAt(0))
        delete row;
    QHBoxLayout* row = nullptr;
    int used = 0;
    for (QWidget* entry : FLegendEntries) {
        const int needed = entry->sizeHint().width();
        if (!row || used + LegendSpacing + needed > width) {
            if (row)
                row->addStretch();
            row = new QHBoxLayout;
            row->setSpacing(LegendSpacing);
            FLegend->addLayout(row);
            used = needed;
        } else {
            used += LegendSpacing + needed;
        }
        row->addWidget(entry);
    }
    if (row)
        row->addStretch();
}
