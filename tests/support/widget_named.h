#pragma once
// Finds a window's widget by its object name, as a GUI test reaches it: the
// windows keep their widgets private. A missing name ends the test run with
// the name and the window, rather than a crash further on.
#include <QObject>
#include <QString>
#include <QtGlobal>

template <typename T>
T *widgetNamed(const QObject *window, const QString &name)
{
    T *found = window->findChild<T *>(name);
    if (!found)
        qFatal("no %s named \"%s\" in %s", T::staticMetaObject.className(), qPrintable(name),
               window->metaObject()->className());
    return found;
}

template <typename T>
T *widgetNamed(const QObject &window, const QString &name)
{
    return widgetNamed<T>(&window, name);
}
