// Late binding of HttpsLinkCtl: the member table by dispatch id, and the C
// factory the class registry calls.
#include "link_control/HttpsLinkCtl.h"

#include <array>

namespace {
using Id = LinkCtlInterface::DispId;

// One row of the name lookup; name points to a string literal, so it needs no freeing and stays
// valid for the life of the library.
struct MemberName
{
    const char *name;
    int dispId;
};

#ifdef ZARN_LINK_CORVANE
// Properties and methods share one table, so a name must be unique across both. The size is
// written out and must equal the number of rows: a surplus row fails to compile, but a missing one
// leaves a row with a null name and id 0, which a lookup of an empty name would match. Adding a
// member means a row here, a raised size and a case in invoke, plus one in putProperty if it can
// be written.
constexpr std::array<MemberName, 23> memberNames = { {
    { "CommStatus", Id::DispCommStatus }, { "HostName", Id::DispHostName }, { "PortNo", Id::DispPortNo },
    { "CertWarnInterval", Id::DispCertWarnInterval }, { "ObjectURL", Id::DispObjectURL },
    { "ErrorDesc", Id::DispErrorDesc }, { "Method", Id::DispMethod }, { "Username", Id::DispUsername },
    { "Password", Id::DispPassword }, { "DeviceID", Id::DispDeviceID }, { "Filename", Id::DispFilename },
    { "RecData", Id::DispRecData }, { "SendTimeout", Id::DispSendTimeout },
    { "ReceiveTimeout", Id::DispReceiveTimeout }, { "ConnectRetry", Id::DispConnectRetry },
    { "ConnectTimeout", Id::DispConnectTimeout }, { "Open", Id::DispOpen }, { "SelectCert", Id::DispSelectCert },
    { "Reconnect", Id::DispReconnect }, { "CertWarning", Id::DispCertWarning },
    { "SendMessage", Id::DispSendMessage }, { "DeleteCert", Id::DispDeleteCert }, { "Close", Id::DispClose },
} };
#else
// The same rules hold for this build's table; it has one row more because two file transfers take
// the place of SendMessage.
constexpr std::array<MemberName, 24> memberNames = { {
    { "CommStatus", Id::DispCommStatus }, { "HostName", Id::DispHostName }, { "PortNo", Id::DispPortNo },
    { "CertWarnInterval", Id::DispCertWarnInterval }, { "ObjectURL", Id::DispObjectURL },
    { "ErrorDesc", Id::DispErrorDesc }, { "Method", Id::DispMethod }, { "Username", Id::DispUsername },
    { "Password", Id::DispPassword }, { "DeviceID", Id::DispDeviceID }, { "Filename", Id::DispFilename },
    { "UploadAck", Id::DispUploadAck }, { "SendTimeout", Id::DispSendTimeout },
    { "ReceiveTimeout", Id::DispReceiveTimeout }, { "ConnectRetry", Id::DispConnectRetry },
    { "ConnectTimeout", Id::DispConnectTimeout }, { "Open", Id::DispOpen }, { "SelectCert", Id::DispSelectCert },
    { "Reconnect", Id::DispReconnect }, { "CertWarning", Id::DispCertWarning },
    { "DeleteCert", Id::DispDeleteCert }, { "DownloadFile", Id::DispDownloadFile },
    { "UploadFile", Id::DispUploadFile }, { "Close", Id::DispClose },
} };
#endif

// Converts a loosely typed argument to the 32-bit integer the setters expect. Both the number 443
// and the text "443" give 443; a missing or unconvertible value gives 0, with no error reported.
qint32 toLong(const QVariant &value)
{
    return static_cast<qint32>(value.toLongLong());
}
} // namespace

// Reads a property or runs a method, depending on the id alone, and wraps the result in a
// QVariant. An unknown id yields an invalid QVariant, the same as a completed Close, so callers
// that need to tell them apart must check the id first.
QVariant HttpsLinkCtl::invoke(int dispId, const QVariantList &args)
{
    // Needed for the build without SendMessage, where no case touches args and the compiler would
    // warn.
    Q_UNUSED(args) // only SendMessage takes arguments
    switch (dispId) {
    case Id::DispCommStatus: return CommStatus();
    case Id::DispHostName: return HostName();
    case Id::DispPortNo: return PortNo();
    case Id::DispCertWarnInterval: return CertWarnInterval();
    case Id::DispObjectURL: return ObjectURL();
    case Id::DispErrorDesc: return ErrorDesc();
    case Id::DispMethod: return Method();
    case Id::DispUsername: return Username();
    case Id::DispPassword: return Password();
    case Id::DispDeviceID: return DeviceID();
    case Id::DispFilename: return Filename();
#ifdef ZARN_LINK_CORVANE
    case Id::DispRecData: return RecData();
#else
    case Id::DispUploadAck: return UploadAck();
#endif
    case Id::DispSendTimeout: return SendTimeout();
    case Id::DispReceiveTimeout: return ReceiveTimeout();
    case Id::DispConnectRetry: return ConnectRetry();
    case Id::DispConnectTimeout: return ConnectTimeout();
    case Id::DispOpen: return Open();
    case Id::DispSelectCert: return SelectCert();
    case Id::DispReconnect: return Reconnect();
    case Id::DispCertWarning: return CertWarning();
    case Id::DispDeleteCert: return DeleteCert();
#ifdef ZARN_LINK_CORVANE
    case Id::DispSendMessage:
        // QVariantList::value returns an invalid QVariant for an index past the end, so short
        // argument lists do not fault. Arguments ("abc", 3) become SendMessage("abc", 3), while
        // ("abc") alone passes length 0, because the length is not derived from the text here.
        return SendMessage(args.value(0).toString(), toLong(args.value(1)));
#else
    case Id::DispDownloadFile: return DownloadFile();
    case Id::DispUploadFile: return UploadFile();
#endif
    case Id::DispClose:
        // Close returns void and cannot be wrapped like the other results, so it runs first and an
        // empty value is returned.
        Close();
        return {};
    default:
        return {};
    }
}

// The return value tells whether the id is a known property, not whether the value made sense:
// writing "abc" to PortNo stores 0 and still returns true. Method ids such as Open fall to the
// default and return false.
bool HttpsLinkCtl::putProperty(int dispId, const QVariant &value)
{
    switch (dispId) {
    case Id::DispCommStatus: setCommStatus(toLong(value)); return true;
    case Id::DispHostName: setHostName(value.toString()); return true;
    case Id::DispPortNo: setPortNo(toLong(value)); return true;
    case Id::DispCertWarnInterval: setCertWarnInterval(toLong(value)); return true;
    case Id::DispObjectURL: setObjectURL(value.toString()); return true;
    case Id::DispErrorDesc: setErrorDesc(value.toString()); return true;
    case Id::DispMethod: setMethod(value.toString()); return true;
    case Id::DispUsername: setUsername(value.toString()); return true;
    case Id::DispPassword: setPassword(value.toString()); return true;
    case Id::DispDeviceID: setDeviceID(value.toString()); return true;
    case Id::DispFilename: setFilename(value.toString()); return true;
    case 12: return true; // the reply text is read-only: a write is accepted and ignored
    case Id::DispSendTimeout: setSendTimeout(toLong(value)); return true;
    case Id::DispReceiveTimeout: setReceiveTimeout(toLong(value)); return true;
    case Id::DispConnectRetry: setConnectRetry(toLong(value)); return true;
    case Id::DispConnectTimeout: setConnectTimeout(toLong(value)); return true;
    default: return false;
    }
}

// Linear search that ignores case, so "portno" and "PortNo" give the same id. The whole name must
// match, and the first matching row wins.
int HttpsLinkCtl::dispIdOfName(const QString &name) const
{
    for (const MemberName &member : memberNames) {
        if (name.compare(QLatin1String(member.name), Qt::CaseInsensitive) == 0)
            return member.dispId;
    }
    // Passing -1 on is harmless as long as no member uses it as its id: invoke then returns an
    // empty value and putProperty false.
    return -1;
}

#ifdef ZARN_LINK_CORVANE
// C linkage keeps the symbol name unmangled, so it can be looked up by its plain name. The object
// is cast to the interface before it becomes void*, because a void* carries no type: the receiver
// must cast it back to exactly CorvaneCtl*. The object is allocated with new and not tracked here,
// so ownership passes to the caller.
extern "C" Q_DECL_EXPORT void *Corvane_CreateCorvaneCtl()
{
    return static_cast<void *>(static_cast<CorvaneCtl *>(new HttpsLinkCtl));
}
#else
// Same contract for the other build: the pointer must be cast back to DuskelCtl*, and the caller
// owns the object.
extern "C" Q_DECL_EXPORT void *Duskel_CreateDuskelCtl()
{
    return static_cast<void *>(static_cast<DuskelCtl *>(new HttpsLinkCtl));
}
#endif
