#pragma once
#include "core/message_box.h"

#include <QList>
#include <QString>

// Records every message box instead of showing it; answers from a script.
class RecordingPresenter : public qx::MessagePresenter {
public:
    struct Box {
        qx::MessageKind kind;
        QString caption;
        QString text;
    };
    QList<Box> shown;
    QList<int> answers; // taken in order; OK once they run out

    int present(qx::MessageKind kind, const QString &caption, const QString &text) override
    {
        shown << Box{kind, caption, text};
        return answers.isEmpty() ? qx::mrOk : answers.takeFirst();
    }
};
