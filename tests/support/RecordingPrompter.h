#pragma once

#include "platform/Prompter.h"

#include <QList>
#include <QStringList>
#include <QScopeGuard>

#include <functional>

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
        if (onAsk)
            onAsk(box);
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
    // Run for every box as it is shown: what happens meanwhile on the machine.
    std::function<void(const Box &)> onAsk;
    QList<TextBox> textBoxes;
    QStringList textAnswers;
};
