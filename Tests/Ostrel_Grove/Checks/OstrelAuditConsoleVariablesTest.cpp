/*
 * Checks that console variables changed for an audit are put back without trampling on later
 * changes. Set records the old and new value and writes at the priority the variable already has;
 * RestoreAll, or the end of the object's life, undoes a change only while both value and priority
 * are still the audit's. The tests register variables of their own for the length of a test, so
 * none of the engine's own is altered.
 */
#include "Ostrel_Grove/Checks/OstrelAuditConsoleVariables.h"

#include <gtest/gtest.h>

namespace
{
EConsoleVariableFlags PriorityOf(const IConsoleVariable& Variable)
{
	// The flags word carries other bits beside the priority; the mask leaves only the priority to
	// compare.
	return static_cast<EConsoleVariableFlags>(Variable.GetFlags() & ECVF_SetByMask);
}
} // namespace

TEST(OstrelAuditConsoleVariablesTest, PutsBackOnlyWhatIsStillTheAuditsOwn)
{
	enum class EMeddling : uint8
	{
		None,
		OtherValue,
		HigherPriority,
	};
	const struct
	{
		const char* Label;
		EConsoleVariableFlags StartPriority;
		EMeddling Meddling;
		// 2 means the audit put the old value back; 7 and 5 mean it left the later change
		// standing.
		int32 ExpectedAtEnd;
	} Cases[] = {
		{"untouched default", ECVF_SetByConstructor, EMeddling::None, 2},
		{"untouched scalability value", ECVF_SetByScalability, EMeddling::None, 2},
		{"changed since at the same priority", ECVF_SetByScalability, EMeddling::OtherValue, 7},
		{"set again from the console", ECVF_SetByScalability, EMeddling::HigherPriority, 5},
	};
	for (const auto& Case : Cases)
	{
		TAutoConsoleVariable<int32> Variable(TEXT("OstrelTest.AuditRestore"), 2, TEXT("audit restore"));
		// A new variable already has constructor priority, so that case needs no write.
		if (Case.StartPriority != ECVF_SetByConstructor)
		{
			Variable->Set(TEXT("2"), Case.StartPriority);
		}
		FOstrelAuditConsoleVariables Changes;
		// The lower-case spelling shows that the lookup ignores case.
		ASSERT_TRUE(Changes.Set(TEXT("ostreltest.auditrestore"), TEXT("5"))) << Case.Label;
		// The audit's value goes in at the priority the variable had, so it takes effect without outranking the game.
		EXPECT_EQ(Variable.GetValueOnGameThread(), 5) << Case.Label;
		EXPECT_EQ(PriorityOf(*Variable.AsVariable()), Case.StartPriority) << Case.Label;
		ASSERT_EQ(Changes.GetChanges().Num(), 1);
		EXPECT_EQ(Changes.GetChanges()[0].PreviousValue, TEXT("2")) << Case.Label;
		EXPECT_EQ(Changes.GetChanges()[0].ValueAfter, TEXT("5")) << Case.Label;

		if (Case.Meddling == EMeddling::OtherValue)
		{
			Variable->Set(TEXT("7"), Case.StartPriority);
		}
		else if (Case.Meddling == EMeddling::HigherPriority)
		{
			// Writes the audit's own value, 5, so only the raised priority can reveal the change.
			Variable->Set(TEXT("5"), ECVF_SetByConsole);
		}
		Changes.RestoreAll();
		EXPECT_EQ(Variable.GetValueOnGameThread(), Case.ExpectedAtEnd) << Case.Label;
		// The list is emptied even when a change was not undone.
		EXPECT_TRUE(Changes.GetChanges().IsEmpty()) << Case.Label;
		if (Case.Meddling == EMeddling::HigherPriority)
		{
			// The console's own layer went on top; the audit's layer beneath it is not rewritten either.
			Variable->Unset(ECVF_SetByConsole);
			EXPECT_EQ(Variable.GetValueOnGameThread(), 5) << Case.Label;
		}
	}
}

TEST(OstrelAuditConsoleVariablesTest, AVariableSetTwiceEndsAsBeforeTheFirstAndTheEndOfTheAuditRestores)
{
	TAutoConsoleVariable<int32> Variable(TEXT("OstrelTest.AuditTwice"), 1, TEXT("audit twice"));
	{
		FOstrelAuditConsoleVariables Changes;
		EXPECT_TRUE(Changes.Set(TEXT("OstrelTest.AuditTwice"), TEXT("3")));
		EXPECT_TRUE(Changes.Set(TEXT("OstrelTest.AuditTwice"), TEXT("4")));
		EXPECT_EQ(Variable.GetValueOnGameThread(), 4);
	}
	// No RestoreAll was called: the destructor did it, and went back to 1, not to the 3 of the
	// first Set.
	EXPECT_EQ(Variable.GetValueOnGameThread(), 1);
}

TEST(OstrelAuditConsoleVariablesTest, AMissingVariableIsRefusedAndNotRecorded)
{
	FOstrelAuditConsoleVariables Changes;
	EXPECT_FALSE(Changes.Set(TEXT("OstrelTest.NoSuchVariable"), TEXT("1")));
	EXPECT_TRUE(Changes.GetChanges().IsEmpty());
}
