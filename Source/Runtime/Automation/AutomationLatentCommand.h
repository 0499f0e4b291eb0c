/*
 * Defines the interface for work that spans several frames, two ready-made commands built on
 * callables, and macros that declare custom ones. The framework enters through the private
 * InternalUpdate, which stamps the start time on the first call and then forwards to the virtual
 * Update. Derived classes supply only Update and can read the elapsed time through
 * GetCurrentRunTime.
 */
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Function.h"

#include <utility>

// Work a check hands to the framework: after the body has returned, the framework calls Update once per frame, in
// queue order, until it returns true. Updates run on the game thread.
class IAutomationLatentCommand
{
public:
	// Virtual so that deleting a command through this interface also destroys the callables or
	// parameters held by the derived class.
	virtual ~IAutomationLatentCommand() = default;

	// True when the command is done and the next one may start.
	virtual bool Update() = 0;

	// Seconds since the first Update, on the platform clock.
	double GetCurrentRunTime() const;

private:
	// Lets the framework reach InternalUpdate while other callers, derived classes included,
	// cannot.
	friend class FAutomationTestFramework;
	// Updates must come through here. Calling Update directly leaves bStarted false, so
	// GetCurrentRunTime stays at 0.0 and a delayed command with a positive delay would keep
	// returning false.
	bool InternalUpdate();

	// Meaningful only once bStarted is true.
	double StartTime = 0.0;
	// A flag of its own, so that any clock reading, 0.0 included, can serve as a start time.
	bool bStarted = false;
};

// Polls a predicate each frame until it returns true.
class FFunctionLatentCommand : public IAutomationLatentCommand
{
public:
	// The predicate runs after the check body has returned, so it must not capture the body's
	// local variables by reference.
	explicit FFunctionLatentCommand(TFunction<bool()> InLatentPredicate) : LatentPredicate(std::move(InLatentPredicate)) {}
	bool Update() override;

private:
	TFunction<bool()> LatentPredicate;
};

// Runs a function once, in the first frame at least Delay seconds after the command started.
class FDelayedFunctionLatentCommand : public IAutomationLatentCommand
{
public:
	// With a delay of 0.1 and updates at 0.00, 0.06 and 0.12 seconds, the callback runs in the
	// third. A delay of zero or less runs it in the first update. Captures must outlive the check
	// body here too.
	FDelayedFunctionLatentCommand(TFunction<void()> InCallback, float InDelay = 0.1f) : Callback(std::move(InCallback)), Delay(InDelay) {}
	bool Update() override;

private:
	// May be empty; the command then acts as a plain wait.
	TFunction<void()> Callback;
	float Delay;
};

// Declares the class only, so the user still has to define CommandName::Update. The expansion ends
// without a semicolon, which the line using the macro supplies.
#define DEFINE_LATENT_AUTOMATION_COMMAND(CommandName)                                                                           \
	class CommandName : public IAutomationLatentCommand                                                                         \
	{                                                                                                                           \
	public:                                                                                                                     \
		bool Update() override;                                                                                                 \
	}

// ParamName becomes the member's name, so Update reads the value under that name. The type is used
// as written: a reference type stores a reference, whose target must then live until the command
// is done. A type with a comma outside parentheses, such as a two-argument template, needs an
// alias first, because the preprocessor would split it.
#define DEFINE_LATENT_AUTOMATION_COMMAND_ONE_PARAMETER(CommandName, ParamType, ParamName)                                       \
	class CommandName : public IAutomationLatentCommand                                                                         \
	{                                                                                                                           \
	public:                                                                                                                     \
		explicit CommandName(ParamType InputParam) : ParamName(InputParam) {}                                                   \
		bool Update() override;                                                                                                 \
                                                                                                                                \
	private:                                                                                                                    \
		ParamType ParamName;                                                                                                    \
	}

// Each type comes directly before its name in the argument list. The two names must differ, since
// both become members of the same class.
#define DEFINE_LATENT_AUTOMATION_COMMAND_TWO_PARAMETER(CommandName, ParamType0, ParamName0, ParamType1, ParamName1)             \
	class CommandName : public IAutomationLatentCommand                                                                         \
	{                                                                                                                           \
	public:                                                                                                                     \
		CommandName(ParamType0 InputParam0, ParamType1 InputParam1) : ParamName0(InputParam0), ParamName1(InputParam1) {}       \
		bool Update() override;                                                                                                 \
                                                                                                                                \
	private:                                                                                                                    \
		ParamType0 ParamName0;                                                                                                  \
		ParamType1 ParamName1;                                                                                                  \
	}

// The constructor takes its arguments in the order of the type and name pairs, which is also the
// order in which the members are declared and initialised.
#define DEFINE_LATENT_AUTOMATION_COMMAND_THREE_PARAMETER(CommandName, ParamType0, ParamName0, ParamType1, ParamName1, ParamType2, \
	ParamName2)                                                                                                                 \
	class CommandName : public IAutomationLatentCommand                                                                         \
	{                                                                                                                           \
	public:                                                                                                                     \
		CommandName(ParamType0 InputParam0, ParamType1 InputParam1, ParamType2 InputParam2)                                     \
			: ParamName0(InputParam0), ParamName1(InputParam1), ParamName2(InputParam2)                                         \
		{                                                                                                                       \
		}                                                                                                                       \
		bool Update() override;                                                                                                 \
                                                                                                                                \
	private:                                                                                                                    \
		ParamType0 ParamName0;                                                                                                  \
		ParamType1 ParamName1;                                                                                                  \
		ParamType2 ParamName2;                                                                                                  \
	}

// Queues a latent command on the running check, e.g. ADD_LATENT_AUTOMATION_COMMAND(FWaitForReceipt(Path)).
#define ADD_LATENT_AUTOMATION_COMMAND(ClassDeclaration)                                                                         \
	FAutomationTestFramework::Get().EnqueueLatentCommand(MakeShareable(new ClassDeclaration))
