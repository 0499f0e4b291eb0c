/*
 * Holds a kernel file lock through an open descriptor: closing the descriptor releases the lock,
 * so the destructor needs no separate unlock.
 */
#include "SavedFolderLock.h"

#include "Core/FileManager.h"
#include "Core/Paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FSavedFolderLock::~FSavedFolderLock()
{
	if (Descriptor >= 0)
	{
		::close(Descriptor);
	}
}

bool FSavedFolderLock::Acquire(const FString& SavedDir, FString& OutError)
{
	if (!IFileManager::Get().MakeDirectory(*SavedDir, true))
	{
		OutError = FString::Printf(TEXT("Could not create the saved folder %s."), *SavedDir);
		return false;
	}
	const FString LockPath = FPaths::Combine(SavedDir, FileName);
	// Close-on-exec keeps a program started from this process from inheriting the descriptor and
	// holding the lock after this object is gone.
	const int Opened = ::open(LockPath.ToUtf8().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
	if (Opened < 0)
	{
		OutError = FString::Printf(TEXT("Could not open the lock file %s: %s."), *LockPath, *FString(std::strerror(errno)));
		return false;
	}
	// The non-blocking request fails at once when the lock is taken, instead of waiting for its
	// holder to finish.
	if (::flock(Opened, LOCK_EX | LOCK_NB) != 0)
	{
		const bool bHeld = errno == EWOULDBLOCK;
		OutError = bHeld ? FString::Printf(TEXT("Another server is already using the saved folder %s (it holds %s); stop it or start this one with another -SavedDir=."),
							   *SavedDir, *LockPath)
						 : FString::Printf(TEXT("Could not lock %s: %s."), *LockPath, *FString(std::strerror(errno)));
		::close(Opened);
		return false;
	}
	Descriptor = Opened;
	return true;
}
