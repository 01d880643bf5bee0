#pragma once
#include "core/message_box.h"

#include <QHash>
#include <QList>
#include <QString>

// Records every message box and notice instead of showing it; answers
// from a script.
class RecordingPresenter : public qx::MessagePresenter {
public:
    struct Box {
        qx::MessageKind kind;
        QString caption;
        QString text;
    };
    QList<Box> shown;
    QList<int> answers; // taken in order; OK once they run out

    QHash<QString, QString> notices;   // standing, by topic
    QStringList noticesShown;          // every notice shown, in order

    int present(qx::MessageKind kind, const QString &caption, const QString &text) override
    {
        shown << Box{kind, caption, text};
        return answers.isEmpty() ? qx::mrOk : answers.takeFirst();
    }
    void showNotice(const QString &topic, const QString &text) override
    {
        notices.insert(topic, text);
        noticesShown << text;
    }
    void clearNotice(const QString &topic) override { notices.remove(topic); }
};
