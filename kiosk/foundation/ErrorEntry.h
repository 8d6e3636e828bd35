#pragma once

#include <QString>

#include <exception>

// The error entry every procedure writes when it traps a failure: one log line
// at error level whose text holds the number, source, description and
// procedure, separated by CR LF. Some procedures add a line (the statement)
// before the procedure line.
struct ErrorInfo
{
    long number = 0;
    QString source;
    QString description;
};

QString errorEntryText(const ErrorInfo &error, const QString &procedure,
                       const QString &extraLine = QString());
void logErrorEntry(const ErrorInfo &error, const QString &procedure,
                   const QString &extraLine = QString());

// The usual catch-all of a procedure: turns the caught exception into the
// error entry.
void logException(const std::exception &e, const QString &procedure);
// What a caught exception says: a ZarnError's own number and source, else 0
// and the program.
ErrorInfo errorInfoOf(const std::exception &e);

// An error raised inside the programs that carries its own number and source.
class ZarnError : public std::exception
{
public:
    ZarnError(long number, QString source, QString description)
        : m_info { number, std::move(source), std::move(description) }, m_what(m_info.description.toUtf8())
    {
    }
    const ErrorInfo &info() const { return m_info; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    ErrorInfo m_info;
    QByteArray m_what;
};
