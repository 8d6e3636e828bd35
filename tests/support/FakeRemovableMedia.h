#pragma once

#include "platform/RemovableMedia.h"

// Drives as a test lays them out (folders stand for mounted media).
// Installs itself for its lifetime.
class FakeRemovableMedia : public RemovableMedia
{
public:
    FakeRemovableMedia() { RemovableMedia::setInstance(this); }
    ~FakeRemovableMedia() override { RemovableMedia::setInstance(nullptr); }

    QList<Drive> drives() const override
    {
        // The medium is taken out (unmounted) after that many looks.
        if (unmountAfter >= 0 && looks++ >= unmountAfter)
            return {};
        return list;
    }

    QList<Drive> list;
    int unmountAfter = -1;
    mutable int looks = 0;
};
