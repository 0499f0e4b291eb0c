/*
 * Declares log categories, the devices that receive lines, and the UE_LOG macro that joins them.
 * UE_LOG tests a message against the category's compile-time limit, then its run-time one, and
 * only then formats it and calls LogPrivate::Write, which forwards it to the redirector behind
 * GLog. Fatal messages skip both tests and end the process. Devices are registered by plain
 * pointer and stay owned by their creator, so each must be removed before it is destroyed;
 * FLogCapture does this by itself.
 */
#pragma once

#include "Core/Array.h"
#include "Core/Name.h"
#include "Core/String.h"

#include <mutex>

namespace ELogVerbosity
{
enum Type : uint8
{
	// The order carries meaning: filters compare these numbers, and a larger one is less severe. A
	// new level must be placed by severity and given a case in ToString, which otherwise returns
	// "Unknown".
	NoLogging = 0,
	Fatal,
	Error,
	Warning,
	Display,
	Log,
	Verbose,
	VeryVerbose,
	All = VeryVerbose,
};

const TCHAR* ToString(Type Verbosity);
} // namespace ELogVerbosity

// A log category: its name, its run-time verbosity (changeable) and the verbosity compiled in.
class FLogCategoryBase
{
public:
	FLogCategoryBase(const TCHAR* InName, ELogVerbosity::Type InDefaultVerbosity);

	const FName& GetCategoryName() const { return CategoryName; }
	ELogVerbosity::Type GetVerbosity() const { return Verbosity; }
	// Moves only the run-time limit; messages above CompileTimeVerbosity stay out of the build
	// whatever is set here.
	void SetVerbosity(ELogVerbosity::Type NewVerbosity) { Verbosity = NewVerbosity; }
	// With the limit at Log (5), Verbose (6) is suppressed and Warning (3) passes. A limit of
	// NoLogging (0) suppresses every level above it, though UE_LOG never asks for Fatal.
	bool IsSuppressed(ELogVerbosity::Type MessageVerbosity) const { return MessageVerbosity > Verbosity; }

private:
	FName CategoryName;
	ELogVerbosity::Type Verbosity;
};

// Puts the compile-time limit in the type, where UE_LOG can read it in a constant expression,
// while the default verbosity merely seeds the run-time field in the base.
template <ELogVerbosity::Type DefaultVerbosity, ELogVerbosity::Type InCompileTimeVerbosity>
class FLogCategory : public FLogCategoryBase
{
public:
	static constexpr ELogVerbosity::Type CompileTimeVerbosity = InCompileTimeVerbosity;
	explicit FLogCategory(const TCHAR* InName) : FLogCategoryBase(InName, DefaultVerbosity) {}
};

// Receives every log line that passes its category's verbosity.
class FOutputDevice
{
public:
	virtual ~FOutputDevice() = default;
	// Called with the redirector's lock held, so a slow device delays logging on all threads.
	// Message is the bare text; a device that wants the category and level in front calls
	// FormatLogLine.
	virtual void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category) = 0;
	// Does nothing by default, which suits devices that hold no buffered output, such as
	// FOutputDeviceFile, which flushes after each line.
	virtual void Flush() {}
};

// Fans log lines out to every registered device; safe to use from any thread.
class FOutputDeviceRedirector
{
public:
	static FOutputDeviceRedirector& Get();

	void AddOutputDevice(FOutputDevice* Device);
	void RemoveOutputDevice(FOutputDevice* Device);
	void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category);
	void Flush();
	// Standard output is on by default; checks that compare output turn it off.
	void SetConsoleEnabled(bool bEnabled);

private:
	// Guards Devices and bConsoleEnabled, and keeps lines from different threads from mixing on
	// the console.
	std::recursive_mutex Lock;
	// Not owned. Lines reach the devices in this order, after the console.
	TArray<FOutputDevice*> Devices;
	bool bConsoleEnabled = true;
};

// A macro rather than a variable, so each use goes through Get and cannot see a pointer that is
// not yet set.
#define GLog (&FOutputDeviceRedirector::Get())

// Formats a line the way the log file and console show it: "Category: Verbosity: Message" ("Category: Message" at Log).
FString FormatLogLine(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category);

// Appends log lines, UTF-8, one per line, flushed as written so a crash keeps what was logged.
class FOutputDeviceFile : public FOutputDevice
{
public:
	explicit FOutputDeviceFile(const FString& InFilename);
	~FOutputDeviceFile() override;
	void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category) override;
	bool IsOpened() const { return File != nullptr; }

private:
	std::mutex Lock;
	// Owned: opened in the constructor, closed in the destructor, and null when the open failed.
	std::FILE* File = nullptr;
};

// One line as it reached the capture, kept in separate parts so that checks can compare category
// and level without parsing text.
struct FCapturedLogLine
{
	FName Category;
	ELogVerbosity::Type Verbosity = ELogVerbosity::Log;
	FString Message;
};

// Records the log lines written while it exists, for tests and checks to read.
class FLogCapture : public FOutputDevice
{
public:
	FLogCapture();
	~FLogCapture() override;
	// Registration is tied to the object's address, so a copy would hold lines without ever
	// receiving new ones.
	FLogCapture(const FLogCapture&) = delete;
	FLogCapture& operator=(const FLogCapture&) = delete;

	void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category) override;
	// Returns a copy made under the lock, so the caller can walk it while other threads go on
	// logging.
	TArray<FCapturedLogLine> GetLines() const;
	// Verbosity is the least severe level accepted; the default, All, accepts every level.
	bool Contains(const FString& Substring, ELogVerbosity::Type Verbosity = ELogVerbosity::All) const;
	int32 Count(const FString& Substring) const;
	void Clear();

private:
	// Mutable so that the const readers can lock it. It is not recursive, so code holding it must
	// not log: the line would come back to Serialize on the same thread.
	mutable std::mutex Lock;
	TArray<FCapturedLogLine> Lines;
};

namespace LogPrivate
{
void Write(const FLogCategoryBase& Category, ELogVerbosity::Type Verbosity, const FString& Message);
[[noreturn]] void WriteFatal(const FLogCategoryBase& Category, const FString& Message);
} // namespace LogPrivate

// Declares the category's own struct type and an extern object of it. The name is turned into a
// string, so LogTemp logs as "LogTemp". Exactly one source file must then use DEFINE_LOG_CATEGORY
// to create the object.
#define DECLARE_LOG_CATEGORY_EXTERN(CategoryName, DefaultVerbosity, CompileTimeVerbosity)                                        \
	extern struct FLogCategory##CategoryName : public FLogCategory<ELogVerbosity::DefaultVerbosity, ELogVerbosity::CompileTimeVerbosity> \
	{                                                                                                                             \
		FLogCategory##CategoryName() : FLogCategory(TEXT(#CategoryName)) {}                                                       \
	} CategoryName

#define DEFINE_LOG_CATEGORY(CategoryName) FLogCategory##CategoryName CategoryName

// Declares and defines in one step with internal linkage, for a category used in a single source
// file.
#define DEFINE_LOG_CATEGORY_STATIC(CategoryName, DefaultVerbosity, CompileTimeVerbosity)                                         \
	static struct FLogCategory##CategoryName : public FLogCategory<ELogVerbosity::DefaultVerbosity, ELogVerbosity::CompileTimeVerbosity> \
	{                                                                                                                             \
		FLogCategory##CategoryName() : FLogCategory(TEXT(#CategoryName)) {}                                                       \
	} CategoryName

// Arguments are evaluated only when the message is written, so they must have no side effects the
// program relies on. For LogTemp, declared with Log and All, a Verbose message is compiled in (6
// <= 7) but suppressed at run time (6 > 5) until SetVerbosity raises the limit. The do-while
// wrapper makes the macro a single statement, so it can stand unbraced before an else.
#define UE_LOG(CategoryName, Verbosity, Format, ...)                                                                              \
	do                                                                                                                            \
	{                                                                                                                             \
		if constexpr (ELogVerbosity::Verbosity == ELogVerbosity::Fatal)                                                           \
		{                                                                                                                         \
			LogPrivate::WriteFatal(CategoryName, FString::Printf(Format, ##__VA_ARGS__));                                         \
		}                                                                                                                         \
		else if constexpr (ELogVerbosity::Verbosity <= std::decay_t<decltype(CategoryName)>::CompileTimeVerbosity)                 \
		{                                                                                                                         \
			if (!CategoryName.IsSuppressed(ELogVerbosity::Verbosity))                                                             \
			{                                                                                                                     \
				LogPrivate::Write(CategoryName, ELogVerbosity::Verbosity, FString::Printf(Format, ##__VA_ARGS__));                \
			}                                                                                                                     \
		}                                                                                                                         \
	} while (0)

DECLARE_LOG_CATEGORY_EXTERN(LogTemp, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogInit, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogCore, Log, All);
