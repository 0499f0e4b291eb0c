/*
 * Checks what the expectation methods of a test base return and record, using two tables of calls:
 * one whose expectations fail and one whose expectations hold. A loop over each table runs every
 * call as the body of its own temporary check, then compares the returned bool, the verdict and
 * the recorded entries. The remaining tests cover how expectations, the body's return value and
 * non-error entries combine into a verdict, and that a repeated run starts afresh. Error texts are
 * compared whole, so a change of wording or number format shows up here.
 */
#include "Automation/AutomationTest.h"
#include "Core/Math/Vector.h"
#include "Core/SharedPointer.h"
#include "ScriptedCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Stands for a type TestEqual has no special text for: a mismatch gives the general "Door state:
// The two values are not equal." without printing either value.
enum class EDoorState : uint8
{
	Closed,
	Open,
};

struct FExpectationCase
{
	// Label printed with a failed assertion, to tell which row of the table broke.
	const char* Kind;
	// Calls one expectation that does not hold; returns what the expectation returned.
	TFunction<bool(FAutomationTestBase&)> Call;
	// The complete text of the one error the call must record.
	const TCHAR* ExpectedError;
};

// TestEqual takes the actual value before the expected one, so (3, 1) reads "to be 1, but it was
// 3". Floating-point values print with six decimals and vector parts with three. A null string
// prints as a bare nullptr, while an empty one prints as a pair of quotes, so the two can be told
// apart.
const FExpectationCase FailingExpectations[] = {
	{"true", [](FAutomationTestBase& T) { return T.TestTrue(TEXT("Door opens"), false); }, TEXT("Expected 'Door opens' to be true.")},
	{"false", [](FAutomationTestBase& T) { return T.TestFalse(TEXT("Door opens"), true); }, TEXT("Expected 'Door opens' to be false.")},
	{"not null", [](FAutomationTestBase& T) { return T.TestNotNull(TEXT("Theme"), static_cast<const int*>(nullptr)); },
		TEXT("Expected 'Theme' to be not null.")},
	{"null",
		[](FAutomationTestBase& T) {
			// Static storage gives the lambda a real object to point at without any capture; only
			// the address being non-null matters.
			static const int Value = 1;
			return T.TestNull(TEXT("Theme"), &Value);
		},
		TEXT("Expected 'Theme' to be null.")},
	{"null shared pointer", [](FAutomationTestBase& T) { return T.TestNotNull(TEXT("Shared"), TSharedPtr<int32>()); },
		TEXT("Expected 'Shared' to be not null.")},
	{"valid", [](FAutomationTestBase& T) { return T.TestValid(TEXT("Shared"), TSharedPtr<int32>()); },
		TEXT("Expected 'Shared' to be valid.")},
	{"invalid", [](FAutomationTestBase& T) { return T.TestInvalid(TEXT("Shared"), TSharedPtr<int32>(MakeShared<int32>(3))); },
		TEXT("Expected 'Shared' to be invalid.")},
	// Expected first, then actual.
	{"int32", [](FAutomationTestBase& T) { return T.TestEqual(TEXT("Item count"), 3, 1); }, TEXT("Expected 'Item count' to be 1, but it was 3.")},
	{"int64", [](FAutomationTestBase& T) { return T.TestEqual(TEXT("Grid cell"), int64(5000000000), int64(-7)); },
		TEXT("Expected 'Grid cell' to be -7, but it was 5000000000.")},
	{"float", [](FAutomationTestBase& T) { return T.TestEqual(TEXT("Fill intensity"), 1.5f, 150.0f); },
		TEXT("Expected 'Fill intensity' to be 150.000000, but it was 1.500000 and outside tolerance 0.000100.")},
	{"double with tolerance", [](FAutomationTestBase& T) { return T.TestEqual(TEXT("Fade"), 0.25, 0.5, 0.01); },
		TEXT("Expected 'Fade' to be 0.500000, but it was 0.250000 and outside tolerance 0.010000.")},
	{"float against double", [](FAutomationTestBase& T) { return T.TestEqual(TEXT("Stamina"), 37.5f, 37.0); },
		TEXT("Expected 'Stamina' to be 37.000000, but it was 37.500000 and outside tolerance 0.000100.")},
	{"NaN", [](FAutomationTestBase& T) { return T.TestEqual(TEXT("Speed"), std::numeric_limits<double>::quiet_NaN(), 0.0); },
		TEXT("Expected 'Speed' to be 0.000000, but it was nan and outside tolerance 0.000100.")},
	{"vector", [](FAutomationTestBase& T) { return T.TestEqual(TEXT("Fill location"), FVector(500, 500, 270.5), FVector(500, 500, 270)); },
		TEXT("Expected 'Fill location' to be X=500.000 Y=500.000 Z=270.000, but it was X=500.000 Y=500.000 Z=270.500 and outside tolerance 0.000100.")},
	{"string", [](FAutomationTestBase& T) { return T.TestEqual(TEXT("Transaction id"), FString(TEXT("abc")), TEXT("abd")); },
		TEXT("Expected 'Transaction id' to be \"abd\", but it was \"abc\".")},
	{"absent string", [](FAutomationTestBase& T) { return T.TestEqual(TEXT("Name"), static_cast<const TCHAR*>(nullptr), TEXT("Lobby")); },
		TEXT("Expected 'Name' to be \"Lobby\", but it was nullptr.")},
	{"empty against absent", [](FAutomationTestBase& T) { return T.TestEqual(TEXT("Name"), TEXT(""), static_cast<const TCHAR*>(nullptr)); },
		TEXT("Expected 'Name' to be nullptr, but it was \"\".")},
	{"text", [](FAutomationTestBase& T) { return T.TestEqual(TEXT("Title"), FText::FromString(TEXT("Level 0")), FText::FromString(TEXT("Level !"))); },
		TEXT("Expected 'Title' to be \"Level !\", but it was \"Level 0\".")},
	{"name", [](FAutomationTestBase& T) { return T.TestEqual(TEXT("Profile"), FName(TEXT("BlockAll")), FName(TEXT("NoCollision"))); },
		TEXT("Expected 'Profile' to be \"NoCollision\", but it was \"BlockAll\".")},
	{"other kinds", [](FAutomationTestBase& T) { return T.TestEqual(TEXT("Door state"), EDoorState::Closed, EDoorState::Open); },
		TEXT("Door state: The two values are not equal.")},
	{"not equal", [](FAutomationTestBase& T) { return T.TestNotEqual(TEXT("Door state"), EDoorState::Open, EDoorState::Open); },
		TEXT("Door state: The two values are equal.")},
};

TEST(AutomationExpectations, FailedExpectationRecordsExactlyTheFrameworkText)
{
	for (const FExpectationCase& Case : FailingExpectations)
	{
		// Starts at the opposite of the wanted result, so a call that never ran would be noticed.
		bool bReturned = true;
		const FAutomationTestExecutionInfo Report = RunScriptedCheck([&](FScriptedCheck& Check) {
			bReturned = Case.Call(Check);
			// Returning true whatever the expectation gave means that only the recorded error can
			// fail the check.
			return true;
		});
		EXPECT_FALSE(bReturned) << Case.Kind;
		EXPECT_FALSE(Report.bSuccessful) << Case.Kind;
		// Guards the [0] below. A mismatch ends the whole test, so later rows are not tried.
		ASSERT_EQ(Report.GetErrorTotal(), 1) << Case.Kind;
		EXPECT_EQ(Report.GetMessages(EAutomationEventType::Error)[0].ToUtf8(), FString(Case.ExpectedError).ToUtf8()) << Case.Kind;
	}
}

// Counterpart of FExpectationCase without a text, because an expectation that holds must record
// nothing.
struct FHoldingCase
{
	const char* Kind;
	TFunction<bool(FAutomationTestBase&)> Call;
};

// Several rows sit close to a limit. 1.00005f is about 0.00005 away from 1, inside the default
// tolerance of 0.0001. 0.5 and 0.75 differ by exactly 0.25, and as binary floating point holds
// these numbers without rounding, that row really tests a difference equal to the tolerance.
const FHoldingCase HoldingExpectations[] = {
	{"true", [](FAutomationTestBase& T) { return T.TestTrue(TEXT("x"), true); }},
	{"not null", [](FAutomationTestBase& T) { return T.TestNotNull(TEXT("x"), TSharedPtr<int32>(MakeShared<int32>(1))); }},
	{"null", [](FAutomationTestBase& T) { return T.TestNull(TEXT("x"), nullptr); }},
	{"int32", [](FAutomationTestBase& T) { return T.TestEqual(TEXT("x"), 7, 7); }},
	{"float within the default tolerance", [](FAutomationTestBase& T) { return T.TestEqual(TEXT("x"), 1.00005f, 1.0f); }},
	{"tolerance is inclusive", [](FAutomationTestBase& T) { return T.TestEqual(TEXT("x"), 0.5, 0.75, 0.25); }},
	{"double against an integer", [](FAutomationTestBase& T) { return T.TestEqual(TEXT("x"), 150.0, 150); }},
	{"vector within tolerance", [](FAutomationTestBase& T) { return T.TestEqual(TEXT("x"), FVector(1, 2, 3.00005), FVector(1, 2, 3)); }},
	{"string ignores ASCII case", [](FAutomationTestBase& T) { return T.TestEqual(TEXT("x"), FString(TEXT("LEVEL0")), TEXT("level0")); }},
	{"two absent strings", [](FAutomationTestBase& T) {
		 // Two null strings count as equal, while a null and an empty one do not, as the failing
		 // table shows.
		 return T.TestEqual(TEXT("x"), static_cast<const TCHAR*>(nullptr), static_cast<const TCHAR*>(nullptr));
	 }},
	{"text ignores ASCII case", [](FAutomationTestBase& T) { return T.TestEqual(TEXT("x"), FText::FromString(TEXT("Ok")), FText::FromString(TEXT("OK"))); }},
	{"other kinds", [](FAutomationTestBase& T) { return T.TestEqual(TEXT("x"), EDoorState::Open, EDoorState::Open); }},
	{"not equal", [](FAutomationTestBase& T) { return T.TestNotEqual(TEXT("x"), EDoorState::Open, EDoorState::Closed); }},
};

TEST(AutomationExpectations, HoldingExpectationRecordsNothing)
{
	for (const FHoldingCase& Case : HoldingExpectations)
	{
		// False here for the same reason that the failing loop starts with true: the call itself
		// has to change it.
		bool bReturned = false;
		const FAutomationTestExecutionInfo Report = RunScriptedCheck([&](FScriptedCheck& Check) {
			bReturned = Case.Call(Check);
			return true;
		});
		EXPECT_TRUE(bReturned) << Case.Kind;
		EXPECT_TRUE(Report.bSuccessful) << Case.Kind;
		// Looks at all entries and not just errors, so a stray warning or information line would
		// fail too.
		EXPECT_TRUE(Report.Entries.IsEmpty()) << Case.Kind;
	}
}

TEST(AutomationExpectations, FailedExpectationDoesNotStopTheBody)
{
	bool bReachedEnd = false;
	const FAutomationTestExecutionInfo Report = RunScriptedCheck([&](FScriptedCheck& Check) {
		// The result is ignored on purpose: a failed expectation only returns false and records an
		// error, and leaving the body early is up to the caller.
		Check.TestTrue(TEXT("First"), false);
		Check.TestEqual(TEXT("Second"), 1, 2);
		bReachedEnd = true;
		return true;
	});
	EXPECT_TRUE(bReachedEnd);
	EXPECT_FALSE(Report.bSuccessful);
	const TArray<FString> Errors = Report.GetMessages(EAutomationEventType::Error);
	// Both errors are kept, in the order in which the expectations ran.
	ASSERT_EQ(Errors.Num(), 2);
	EXPECT_EQ(Errors[0].ToUtf8(), "Expected 'First' to be true.");
	EXPECT_EQ(Errors[1].ToUtf8(), "Expected 'Second' to be 2, but it was 1.");
}

TEST(AutomationExpectations, BodyReturningFalseFailsWithoutAnyError)
{
	const FAutomationTestExecutionInfo Report = RunScriptedCheck([](FScriptedCheck&) { return false; });
	EXPECT_FALSE(Report.bSuccessful);
	// The body's return value is reported apart from the errors, which is how a failed check with
	// an error total of 0 can be explained.
	EXPECT_FALSE(Report.bRunReturnedTrue);
	EXPECT_EQ(Report.GetErrorTotal(), 0);
}

TEST(AutomationExpectations, InformationAndWarningEntriesDoNotFail)
{
	const FAutomationTestExecutionInfo Report = RunScriptedCheck([](FScriptedCheck& Check) {
		Check.AddInfo(TEXT("Audit ready"));
		Check.AddWarning(TEXT("Slow frame"));
		return true;
	});
	EXPECT_TRUE(Report.bSuccessful);
	// Both entries are kept in the order they were added, though neither counts against the
	// verdict.
	ASSERT_EQ(Report.Entries.Num(), 2);
	EXPECT_EQ(Report.Entries[0].Type, EAutomationEventType::Info);
	EXPECT_EQ(Report.Entries[0].Message.ToUtf8(), "Audit ready");
	EXPECT_EQ(Report.Entries[1].Type, EAutomationEventType::Warning);
}

TEST(AutomationExpectations, EachRunStartsWithAnEmptyReport)
{
	// Declared before Check, whose body holds a reference to it, so it lives longer than the
	// check.
	int32 Runs = 0;
	FScriptedCheck Check(TEXT("FScriptedRepeatCheck"), TEXT("Scripted.Repeat"), EditorCheckFlags, [&Runs](FScriptedCheck& Self) {
		++Runs;
		// Run 1 compares 1 with 2, records an error and returns false. Run 2 compares 2 with 2 and
		// passes.
		return Self.TestEqual(TEXT("Run"), Runs, 2);
	});
	EXPECT_FALSE(RunCheckToCompletion(Check.GetTestName()).bSuccessful);
	// Runs the same object again. Its report can only be empty if the error from the first run was
	// cleared.
	const FAutomationTestExecutionInfo Second = RunCheckToCompletion(Check.GetTestName());
	EXPECT_TRUE(Second.bSuccessful);
	EXPECT_TRUE(Second.Entries.IsEmpty());
}
} // namespace
