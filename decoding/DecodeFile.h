#pragma once

#include <functional>
#include <string>

// How a scan tells the window which section it is decoding. Either may be left empty.
struct TDecodeReports {
    // A section starts: shows its name and lets the window catch up on its events.
    std::function<void(const std::string& name)> ShowName;
    // The section is written and closed.
    std::function<void()> ClearName;
};

// Decodes every yEnc section of the text file at path into a file of the section's name, in the
// input's directory. Parts of one file meet in one output, each at its begin offset. Throws an
// EDecodeError on the first failure; sections finished before it stay written.
void DecodeFile(const std::string& path, const TDecodeReports& reports = {});
