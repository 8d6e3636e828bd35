/*
 * Answers requests as the Jox host from a JoxScenario and records what arrives. reply() sorts each
 * request by verb and query into link test, download or upload, and two counters walk through the
 * scenario's step lists. Server threads and the owner's calls share this state under one mutex,
 * and the accessors return copies.
 */
#include "sim/hosts/JoxSim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr qsizetype ReplyTextLength = 80;

// A name from the query may only name a file of the folder itself.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != QLatin1String("..")
        && name != QLatin1String(".");
}
} // namespace

JoxSim::JoxSim(JoxScenario scenario) : m_scenario(std::move(scenario)) { }

JoxSim::~JoxSim()
{
    // Ends the server threads while the members and reply() of this class still exist.
    stop();
}

void JoxSim::setScenario(const JoxScenario &scenario)
{
    std::lock_guard lock(m_mutex);
    m_scenario = scenario;
    // The counters index the old lists, so new lists start from their first step. The recorded
    // uploads and downloads stay.
    m_nextLinkTest = 0;
    m_nextUpload = 0;
}

void JoxSim::setKeepUploadBodies(bool keep)
{
    std::lock_guard lock(m_mutex);
    m_keepBodies = keep;
}

QList<JoxSim::Upload> JoxSim::uploads() const
{
    std::lock_guard lock(m_mutex);
    return m_uploads;
}

QList<HostRequest> JoxSim::downloads() const
{
    std::lock_guard lock(m_mutex);
    return m_downloads;
}

HostReplyStep JoxSim::nextStep(const QList<HostReplyStep> &steps, int &next) const
{
    if (steps.isEmpty())
        return {};
    // Past the end the last step repeats: with two steps and next at 5, min(5, 1) picks index 1.
    const HostReplyStep step = steps.at(std::min<qsizetype>(next, steps.size() - 1));
    ++next;
    return step;
}

HostReplyStep JoxSim::reply(const HostRequest &request)
{
    // Held for the whole answer. upload(), download() and nextStep() rely on it and must not lock
    // again, as the mutex is not recursive.
    std::lock_guard lock(m_mutex);
    const auto items = request.queryItems();
    if (request.method != "GET")
        return upload(request);
    m_downloads << request;
    if (items.contains("sendfile")) {
        HostReplyStep step = nextStep(m_scenario.linkTest, m_nextLinkTest);
        if (!step.hasText)
            step.text = padded("000NNLINK TEST OK", ReplyTextLength);
        return step;
    }
    return download(request, QString::fromLatin1(items.value("filename")));
}

HostReplyStep JoxSim::download(const HostRequest &, const QString &fileName)
{
    if (m_scenario.downloadFaults.contains(fileName)) {
        HostReplyStep step = m_scenario.downloadFaults.value(fileName);
        // A faulty download without its own text still needs a body to cut: the file's content
        // from `files`, else 4000 filler bytes, of which a cut sends 2000.
        if (!step.hasText)
            step.text = m_scenario.files.value(fileName, QByteArray(4000, 'x'));
        return step;
    }
    if (m_scenario.files.contains(fileName))
        return HostReplyStep::withText(m_scenario.files.value(fileName));
    // Reached only when `files` lacks the name; a file that does not open ends in the 404 below.
    if (!m_scenario.filesFolder.isEmpty() && isPlainFileName(fileName)) {
        QFile file(QDir(m_scenario.filesFolder).filePath(fileName));
        if (file.open(QIODevice::ReadOnly))
            return HostReplyStep::withText(file.readAll());
    }
    return HostReplyStep::withText("not found", 404);
}

HostReplyStep JoxSim::upload(const HostRequest &request)
{
    const QString fileName = QString::fromLatin1(request.queryItems().value("filename"));
    Upload upload;
    upload.path = request.path;
    upload.rawQuery = request.rawQuery;
    upload.fileName = fileName;
    upload.size = request.body.size();
    if (m_keepBodies)
        upload.body = request.body;
    m_uploads << upload;

    if (!m_scenario.uploadFolder.isEmpty() && isPlainFileName(fileName)) {
        QDir().mkpath(m_scenario.uploadFolder);
        QFile file(QDir(m_scenario.uploadFolder).filePath(fileName));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(request.body);
    }

    HostReplyStep step = nextStep(m_scenario.uploads, m_nextUpload);
    // "DEP1.TXT" becomes "DEP1" and ten blanks. Behind the five characters "000NN" that makes 19,
    // which padding fills to 80.
    const QByteArray batch = padded(QFileInfo(fileName).completeBaseName().toLatin1().left(14), 14);
    if (!step.hasText)
        step.text = padded("000NN" + batch, ReplyTextLength);
    // The placeholder takes 7 characters and the batch name 14, so each one lengthens a step's own
    // text by 7; that text is not padded afterwards.
    step.text.replace("{BATCH}", batch);
    return step;
}
