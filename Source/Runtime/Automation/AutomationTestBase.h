#pragma once

#include "Automation/AutomationExecutionInfo.h"
#include "Automation/AutomationTestFlags.h"
#include "Core/Array.h"
#include "Core/Logging.h"
#include "Core/Math/MathFwd.h"
#include "Core/Math/MathUtility.h"
#include "Core/Name.h"
#include "Core/String.h"
#include "Core/Text.h"

#include <mutex>
#include <type_traits>

// A log message a check declares it will cause, so the framework neither fails the check for it nor lets it go
// missing. Occurrences: N > 0 exactly N times, 0 at least once, -1 any number of times (none included).
struct FAutomationExpectedMessage
{
	FString MessagePattern;
	// Lines of this verbosity or more severe are compared (Warning: warnings and errors).
	ELogVerbosity::Type Verbosity = ELogVerbosity::Warning;
	EAutomationExpectedMessageFlags::MatchType CompareType = EAutomationExpectedMessageFlags::Contains;
	int32 ExpectedNumberOfOccurrences = 1;
	int32 ActualNumberOfOccurrences = 0;

	bool Matches(const FString& Message, ELogVerbosity::Type MessageVerbosity) const;
	bool IsSatisfied() const;
};

// The base of every automation check: one static object per check class, registered with the framework under the
// class name when constructed and unregistered when destroyed. The framework calls RunTest on the game thread; the
// body reports through the Test* expectations and the Add* entries, which may also be called from worker threads.
class FAutomationTestBase
{
public:
	FAutomationTestBase(const FString& InName, bool bInComplexTask);
	virtual ~FAutomationTestBase();
	FAutomationTestBase(const FAutomationTestBase&) = delete;
	FAutomationTestBase& operator=(const FAutomationTestBase&) = delete;

	virtual EAutomationTestFlags GetTestFlags() const = 0;
	// The name the framework lists and users select, e.g. "Ostrel.Foundation.LootClaims".
	virtual FString GetBeautifiedTestName() const = 0;
	virtual uint32 GetRequiredDeviceNum() const = 0;
	virtual FString GetTestSourceFileName() const { return FString(); }
	virtual int32 GetTestSourceFileLine() const { return 0; }
	// One display name and one parameter text per runnable entry (a simple check has exactly one, with no parameter).
	virtual void GetTests(TArray<FString>& OutBeautifiedNames, TArray<FString>& OutTestCommands) const = 0;
	// The body. False means it stopped at a failed precondition; the check also fails when any error was recorded.
	virtual bool RunTest(const FString& Parameters) = 0;
	virtual bool IsStressTest() const { return false; }

	// The class name the check is registered under.
	const FString& GetTestName() const { return TestName; }
	bool IsComplexTask() const { return bComplexTask; }

	// Entries of the running check's report. An error that matches a declared expected error is counted instead.
	void AddError(const FString& InError);
	void AddWarning(const FString& InWarning);
	void AddInfo(const FString& InLogItem);
	bool HasAnyErrors() const;

	// Declares an expected error (matched against warnings and errors); see FAutomationExpectedMessage for counts.
	void AddExpectedError(const FString& ExpectedPatternString,
		EAutomationExpectedMessageFlags::MatchType CompareType = EAutomationExpectedMessageFlags::Contains, int32 Occurrences = 1);
	void AddExpectedMessage(const FString& ExpectedPatternString, ELogVerbosity::Type ExpectedVerbosity = ELogVerbosity::All,
		EAutomationExpectedMessageFlags::MatchType CompareType = EAutomationExpectedMessageFlags::Contains, int32 Occurrences = 1);
	void AddExpectedMessage(const FString& ExpectedPatternString, EAutomationExpectedMessageFlags::MatchType CompareType,
		int32 Occurrences = 1);

	// A copy of what the current (or last) run recorded.
	FAutomationTestExecutionInfo GetExecutionInfo() const;

	// Expectations: each records one error with the framework's text when it fails and returns whether it held.
	bool TestTrue(const FString& What, bool Value);
	bool TestFalse(const FString& What, bool Value);

	template <typename PointerType>
	bool TestNotNull(const FString& What, const PointerType& Pointer)
	{
		return Expect(IsPointerSet(Pointer), FString::Printf(TEXT("Expected '%s' to be not null."), *What));
	}
	template <typename PointerType>
	bool TestNull(const FString& What, const PointerType& Pointer)
	{
		return Expect(!IsPointerSet(Pointer), FString::Printf(TEXT("Expected '%s' to be null."), *What));
	}
	// Shared and weak pointers: valid means IsValid().
	template <typename SharedPointerType>
	bool TestValid(const FString& What, const SharedPointerType& Pointer)
	{
		return Expect(Pointer.IsValid(), FString::Printf(TEXT("Expected '%s' to be valid."), *What));
	}
	template <typename SharedPointerType>
	bool TestInvalid(const FString& What, const SharedPointerType& Pointer)
	{
		return Expect(!Pointer.IsValid(), FString::Printf(TEXT("Expected '%s' to be invalid."), *What));
	}

	bool TestEqual(const FString& What, int32 Actual, int32 Expected);
	bool TestEqual(const FString& What, int64 Actual, int64 Expected);
	// Equal when they differ by no more than Tolerance; a NaN never equals anything.
	bool TestEqual(const FString& What, float Actual, float Expected, float Tolerance = KINDA_SMALL_NUMBER);
	bool TestEqual(const FString& What, double Actual, double Expected, double Tolerance = KINDA_SMALL_NUMBER);
	// Mixed numbers (a float against a double, an int against a double) compare as doubles within the tolerance.
	template <typename ActualType, typename ExpectedType>
		requires(std::is_arithmetic_v<ActualType> && std::is_arithmetic_v<ExpectedType> && !std::is_same_v<ActualType, ExpectedType> &&
				 (std::is_floating_point_v<ActualType> || std::is_floating_point_v<ExpectedType>))
	bool TestEqual(const FString& What, ActualType Actual, ExpectedType Expected, double Tolerance = KINDA_SMALL_NUMBER)
	{
		return TestEqual(What, static_cast<double>(Actual), static_cast<double>(Expected), Tolerance);
	}
	// Every component within Tolerance.
	bool TestEqual(const FString& What, const FVector& Actual, const FVector& Expected, double Tolerance = KINDA_SMALL_NUMBER);
	// Texts compare ignoring the case of ASCII letters; two absent (null) texts are equal.
	bool TestEqual(const FString& What, const FString& Actual, const FString& Expected);
	bool TestEqual(const FString& What, const FString& Actual, const TCHAR* Expected);
	bool TestEqual(const FString& What, const TCHAR* Actual, const FString& Expected);
	bool TestEqual(const FString& What, const TCHAR* Actual, const TCHAR* Expected);
	bool TestEqual(const FString& What, const FText& Actual, const FText& Expected);
	bool TestEqual(const FString& What, const FName& Actual, const FName& Expected);
	// Any other kind of value (result codes, object identities, GUIDs, states): exact equality with operator==.
	template <typename ValueType>
	bool TestEqual(const FString& What, const ValueType& Actual, const ValueType& Expected)
	{
		return Expect(Actual == Expected, FString::Printf(TEXT("%s: The two values are not equal."), *What));
	}
	template <typename ValueType>
	bool TestNotEqual(const FString& What, const ValueType& Actual, const ValueType& Expected)
	{
		return Expect(!(Actual == Expected), FString::Printf(TEXT("%s: The two values are equal."), *What));
	}

protected:
	// Records ErrorText when bCondition is false; returns bCondition.
	bool Expect(bool bCondition, const FString& ErrorText);

private:
	friend class FAutomationTestFramework;

	template <typename PointerType>
	static bool IsPointerSet(const PointerType& Pointer)
	{
		if constexpr (std::is_pointer_v<PointerType> || std::is_null_pointer_v<PointerType>)
		{
			return Pointer != nullptr;
		}
		else
		{
			return static_cast<bool>(Pointer);
		}
	}

	bool TestTextEqual(const FString& What, const TCHAR* Actual, const TCHAR* Expected);

	// Framework side of a run.
	void BeginRun();
	// A line logged while this check runs; errors and warnings join the report unless expected.
	void RecordLogLine(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category);
	void SetRunResult(bool bReturned);
	// Turns unmet expected messages into errors and decides success.
	void FinishRun(double Duration);
	// True when the message matched (and was counted by) at least one expected message.
	bool ConsumeExpectedMessage(const FString& Message, ELogVerbosity::Type Verbosity);

	FString TestName;
	bool bComplexTask;

	mutable std::mutex Lock;
	FAutomationTestExecutionInfo ExecutionInfo;
	TArray<FAutomationExpectedMessage> ExpectedMessages;
};
