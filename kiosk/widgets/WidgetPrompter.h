#pragma once

#include "platform/Prompter.h"

// Shows real message boxes; with ZARN_AUTOANSWER=1, or in a program without
// widgets, it answers as the console prompter does. The programs with windows
// install it at their start (Prompter::setInstance).
class WidgetPrompter : public Prompter
{
public:
    Button ask(const Box &box) override;
    QString askText(const TextBox &box) override;
};
