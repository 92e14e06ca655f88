#pragma once

// Marks a text for Qt's lupdate, which reads the sources for this name, and leaves it as it is:
// the words are translated where a face shows them. Written as Qt writes it, so that the two may
// meet in one file.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif
