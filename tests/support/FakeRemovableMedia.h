#pragma once

#include "platform/RemovableMedia.h"

// Drives as a test lays them out (folders stand for mounted media).
// Installs itself for its lifetime.
class FakeRemovableMedia : public RemovableMedia
{
public:
    FakeRemovableMedia() { RemovableMedia::setInstance(this); }
    ~FakeRemovableMedia() override { RemovableMedia::setInstance(nullptr); }

    QList<Drive> drives() const override { return list; }

    QList<Drive> list;
};
