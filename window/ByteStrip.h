#pragma once

#include "decoding/report/Summary.h"

#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

// A file's bytes drawn to scale across the strip's width as bands of their states, as a download
// client's segment map. Every range is at least a pixel wide and damage two, so that a gap of one
// byte shows, and every state has a pattern of its own beside its colour, so that colour is not
// the only cue.
class TByteStrip : public QWidget {
    Q_OBJECT

  public:
    // size is the file's, or 0 where it is not known: the ranges' end then stands for it.
    TByteStrip(std::vector<TByteRange> ranges, std::int64_t size, QWidget* parent = nullptr);

    const std::vector<TByteRange>& Ranges() const { return FRanges; }
    std::int64_t Size() const { return FSize; }
    // Whether some of its bytes lie in no range: no check of the run covered them.
    bool HasUnchecked() const;

    // Paints rect, in device pixels, as bytes in state look (no state: bytes no check covered),
    // its pattern laid out for scale device pixels to a pixel of the widget.
    static void PaintState(QPainter& painter, const QRect& rect, std::optional<TRangeState> state,
                           qreal scale);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<TByteRange> FRanges;
    std::int64_t FSize;
};
