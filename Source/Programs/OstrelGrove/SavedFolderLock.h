#pragma once

#include "Core/CoreTypes.h"
#include "Core/String.h"

// An advisory lock on a saved folder, held for as long as this object lives (the kernel drops it when the process
// ends, however it ends). Two servers on one saved folder would both post every pending record; the second one to
// start finds the lock taken and refuses to run.
class FSavedFolderLock
{
public:
	FSavedFolderLock() = default;
	~FSavedFolderLock();
	FSavedFolderLock(const FSavedFolderLock&) = delete;
	FSavedFolderLock& operator=(const FSavedFolderLock&) = delete;

	// False with OutError saying why when another process holds the folder or the lock file cannot be opened.
	bool Acquire(const FString& SavedDir, FString& OutError);

	// The lock file's name inside the saved folder.
	static constexpr const TCHAR* FileName = TEXT("Server.lock");

private:
	int Descriptor = -1;
};
