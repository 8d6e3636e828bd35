#include "ini_component/IniFile.h"

// The factory the class registry resolves for class id
// {C176262B-0440-4DC9-A63D-469D62F47BEB}.
extern "C" __attribute__((visibility("default"))) void *Tallisk_CreateReadWriteINI()
{
    return static_cast<_ReadWriteINI *>(new IniFile);
}
