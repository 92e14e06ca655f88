#pragma once

// Marks a text for Qt's lupdate, which reads the sources for this name, and leaves it as it is:
// the words are translated where a face shows them.
#define QT_TRANSLATE_NOOP(scope, text) text
