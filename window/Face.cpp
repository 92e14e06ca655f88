/*
 * Keeps one shared face whose functions ask Qt's default locale and translators at each call, so
 * language changes apply.
 */
#include "window/Face.h"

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
