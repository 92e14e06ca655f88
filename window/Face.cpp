#include "window/Face.h"

#include "decoding/Errors.h"

#include <QCoreApplication>
#include <QLocale>

const TFace& WindowFace() {
    static const TFace face{
        [](std::int64_t number) {
            return QLocale().toString(static_cast<qlonglong>(number)).toStdString();
        },
        [](const char* text) { return QCoreApplication::translate("Report", text).toStdString(); }};
    return face;
}

std::string WindowWords(const std::exception& error) {
    if (const auto* failure = dynamic_cast<const EDecodeError*>(&error))
        return Words(failure->Fact(), WindowFace());
    return error.what();
}
