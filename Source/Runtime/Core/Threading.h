#pragma once

// The game thread is the one that ran static initialisation: the executable and the tests start on it, and the
// game keeps its work there (the automation thread pool and the audio mixer are the only other threads).
bool IsInGameThread();
