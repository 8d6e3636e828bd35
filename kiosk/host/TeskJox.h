#pragma once

#include <QString>

class QTimer;

// Services that the host agent and both host clients share.

// Appends one line ("<date time> - <text>", CR LF) to the agent's own log of
// host traffic, "MivAgent" + ddmmyyyy + "_" + part + ".Log" in the log
// folder. A part that has grown past 1 MiB still takes the line that finds it
// so; the next line opens the next part (0..100, then 0 again). Texts that
// may hold card data must be masked by the caller (MaskTeskText). False when
// the line could not be written.
bool WriteAgentLog(const QString &text);

// The file the next line goes to, and the part counter (starts at 0 with the program).
QString AgentLogFileName();
int AgentLogPart();
void SetAgentLogPart(int part);

// Sets, in this order, whether the timer runs, its kind (1 periodic, any
// other single-shot) and its interval.
void SetupTimer(QTimer &timer, bool enabled, int eventType, int intervalMs);
