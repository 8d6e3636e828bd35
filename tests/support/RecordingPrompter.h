#pragma once

#include "platform/Prompter.h"

#include <QList>
#include <QStringList>
#include <QScopeGuard>

// Records every message box and answers from a queue (the default button
// once the queue is empty). Installs itself for its lifetime.
class RecordingPrompter : public Prompter
{
public:
    RecordingPrompter() { Prompter::setInstance(this); }
    ~RecordingPrompter() override { Prompter::setInstance(nullptr); }

    Button ask(const Box &box) override
    {
        boxes.append(box);
        if (!answers.isEmpty())
            return answers.takeFirst();
        return box.defaultButton;
    }

    QString askText(const TextBox &box) override
    {
        textBoxes.append(box);
        if (!textAnswers.isEmpty())
            return textAnswers.takeFirst();
        return box.defaultText;
    }

    QList<Box> boxes;
    QList<Button> answers;
    QList<TextBox> textBoxes;
    QStringList textAnswers;
};
