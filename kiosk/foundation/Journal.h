#pragma once

// Opens today's journal file.
void OpenJournal();
