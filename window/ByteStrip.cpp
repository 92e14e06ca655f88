/*
 * Paints byte ranges as coloured, patterned bands inside a thin frame. paintEvent works in device
 * pixels: it lays the unchecked look over the whole inside, then maps each range to pixels and has
 * PaintState draw it, the sound ranges first and the damaged ones over them. PaintState takes its
 * colours and pattern from LookOf and uses no state of the widget.
 */
#include "window/ByteStrip.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The order matters: PaintState smooths the lines of Rising and of what follows it, so slanted
// patterns stand last.
enum class TPattern { None, Vertical, Horizontal, Rising, Cross };

struct TLook {
    QColor Fill;
    QColor Lines;
    TPattern Pattern;
};

// Light for what is sound, dark for what is not, so that the states stay apart in grey too.
TLook LookOf(std::optional<TRangeState> state) {
    if (!state)
        return {QColor(0xf2, 0xf2, 0xf2), {}, TPattern::None};
    switch (*state) {
    case TRangeState::Verified:
        // Leaves the switch for the last return, a plain green; SetVerified has the same fill and
        // differs by its lines alone.
        break;
    case TRangeState::SetVerified:
        return {QColor(0x7c, 0xc8, 0x7c), QColor(0x2e, 0x7d, 0x32), TPattern::Vertical};
    case TRangeState::Repaired:
        return {QColor(0x8a, 0xb8, 0xe6), QColor(0x1f, 0x5f, 0xa8), TPattern::Horizontal};
    case TRangeState::Damaged:
        return {QColor(0xd3, 0x2f, 0x2f), QColor(0x5c, 0x0a, 0x0a), TPattern::Rising};
    case TRangeState::Missing:
        return {QColor(0x42, 0x42, 0x42), QColor(0xbd, 0xbd, 0xbd), TPattern::Cross};
    }
    return {QColor(0x7c, 0xc8, 0x7c), {}, TPattern::None};
}

bool IsDamage(TRangeState state) {
    return state == TRangeState::Damaged || state == TRangeState::Missing;
}

} // namespace

TByteStrip::TByteStrip(std::vector<TByteRange> ranges, std::int64_t size, QWidget* parent)
    : QWidget(parent), FRanges(std::move(ranges)), FSize(size) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Sweeps the ranges once, with at as the end of what is covered so far, so they must come sorted
// by Start. Ranges 0-10 and 12-20 give true, as 12 lies past 10; a size of 0 adds no uncovered
// tail.
bool TByteStrip::HasUnchecked() const {
    std::int64_t at = 0;
    for (const TByteRange& range : FRanges) {
        if (range.Start > at)
            return true;
        at = std::max(at, range.End);
    }
    return FSize > at;
}

QSize TByteStrip::sizeHint() const {
    return {320, 14};
}

QSize TByteStrip::minimumSizeHint() const {
    return {24, 14};
}

void TByteStrip::PaintState(QPainter& painter, const QRect& rect, std::optional<TRangeState> state,
                            qreal scale) {
    const TLook look = LookOf(state);
    painter.fillRect(rect, look.Fill);
    if (look.Pattern == TPattern::None)
        return;
    // Lines a pixel wide, four apart, laid from the painter's origin so that neighbouring bands of
    // one state join up.
    const qreal step = 4 * scale;
    painter.save();
    painter.setClipRect(rect);
    painter.setRenderHint(QPainter::Antialiasing, look.Pattern >= TPattern::Rising);
    painter.setPen(QPen(look.Lines, scale, Qt::SolidLine, Qt::FlatCap));
    const qreal height = rect.height();
    QPainterPath lines;
    if (look.Pattern == TPattern::Horizontal) {
        for (qreal y = rect.top() + step / 2; y < rect.bottom() + 1; y += step) {
            lines.moveTo(rect.left(), y);
            lines.lineTo(rect.right() + 1, y);
        }
    } else {
        // Starts a band's height to the left, so that slanted lines entering from there fill the
        // corner, and on a multiple of step, so that the phase is the same in every band. With
        // scale 1, left 10 and height 12, first is -4.
        const qreal first = std::floor((rect.left() - height) / step) * step;
        for (qreal x = first; x <= rect.right() + 1; x += step) {
            if (look.Pattern == TPattern::Vertical) {
                lines.moveTo(x + step / 2, rect.top());
                lines.lineTo(x + step / 2, rect.bottom() + 1);
                continue;
            }
            lines.moveTo(x, rect.bottom() + 1);
            lines.lineTo(x + height, rect.top());
            if (look.Pattern == TPattern::Cross) {
                lines.moveTo(x, rect.top());
                lines.lineTo(x + height, rect.bottom() + 1);
            }
        }
    }
    painter.drawPath(lines);
    painter.restore();
}

void TByteStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Drawn in device pixels, so that the bands' edges stay sharp at any scale.
    const qreal scale = devicePixelRatioF();
    painter.scale(1 / scale, 1 / scale);
    const int frame = std::max(1, static_cast<int>(std::lround(scale)));
    const QRect whole(0, 0, static_cast<int>(std::lround(width() * scale)),
                      static_cast<int>(std::lround(height() * scale)));
    painter.fillRect(whole, palette().color(QPalette::Dark));
    const QRect inside = whole.adjusted(frame, frame, -frame, -frame);
    PaintState(painter, inside, std::nullopt, scale);
    // A range that ends past the given size stretches the scale instead of running off the strip.
    std::int64_t size = FSize;
    for (const TByteRange& range : FRanges)
        size = std::max(size, range.End);
    // With no bytes there is nothing to divide by below; the strip stays in its unchecked look.
    if (size <= 0 || inside.width() <= 0)
        return;
    // The product is taken in long double, since an offset times the width could overflow 64 bits.
    const auto x = [&](std::int64_t at) {
        return inside.left() +
               static_cast<int>(std::lround(static_cast<long double>(at) * inside.width() / size));
    };
    const int end = inside.left() + inside.width();
    // Damage is drawn last, and two pixels wide at least: a sound neighbour widened to its pixel
    // must not hide it, nor a damaged one beside it.
    for (const bool damage : {false, true})
        for (const TByteRange& range : FRanges) {
            if (IsDamage(range.State) != damage)
                continue;
            const int least = damage ? 2 * frame : frame;
            int left = x(range.Start), right = std::max(x(range.End), left + least);
            // A band widened past the right edge moves back left to keep its least width. With the
            // inside from 1 to 319, byte 999 of 1000 maps to 319-319, widens to 321 and ends up as
            // 317-319.
            if (right > end) {
                right = end;
                left = std::min(left, right - least);
            }
            PaintState(painter, {left, inside.top(), right - left, inside.height()}, range.State,
                       scale);
        }
}
