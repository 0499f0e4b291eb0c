/*
 * Opens real windows on a private X server and checks what they report: input sent by xdotool,
 * display modes and focus changes. The session has to come first, as the windows find the server
 * through the DISPLAY it sets, and being declared before the windows it also outlives them. X
 * events arrive with a delay, so the tests sleep and pump until the expected state shows or a
 * bound runs out. Tests whose programs are not installed skip themselves.
 */
#include "Render/SdlWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// A private X server (Xvfb) for one test, so that a real window gets real events as a person's keyboard and mouse
// would send them (through xdotool).
class FXvfbSession
{
public:
	FXvfbSession()
	{
		// Xvfb picks a free display itself and writes its number to the pipe.
		int Pipe[2];
		if (::pipe(Pipe) != 0)
		{
			// Server is still -1 and bReady false, so the destructor has nothing to kill or
			// restore.
			return;
		}
		Server = ::fork();
		if (Server == 0)
		{
			::close(Pipe[0]);
			// The write end stays open across exec under the same number: if Pipe[1] is 4, the
			// server is told -displayfd 4.
			const std::string Fd = std::to_string(Pipe[1]);
			::execlp("Xvfb", "Xvfb", "-displayfd", Fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
			::_exit(127);
		}
		::close(Pipe[1]);
		// Read up to the newline: Xvfb may write the number and the newline apart, and dies if the pipe is gone by
		// the second write.
		std::string Number;
		char Byte = 0;
		// If Xvfb cannot start or dies early, its write end closes and read returns 0. That works
		// only because the parent has closed its own copy of that end; otherwise this would block
		// for good. A failed fork leaves Server at -1 and skips the loop.
		while (Server > 0 && Number.size() < 32 && ::read(Pipe[0], &Byte, 1) == 1 && Byte != '\n')
		{
			Number += Byte;
		}
		::close(Pipe[0]);
		// The newline proves the number is whole. A server that stopped half way leaves Byte at
		// its last digit, or at 0 if nothing came.
		if (Byte != '\n' || Number.empty())
		{
			return;
		}
		Display = ":" + std::to_string(std::atoi(Number.c_str()));
		bReady = true;
		// An unset DISPLAY and an empty one are both kept as an empty string, so the destructor
		// unsets the variable in either case.
		PreviousDisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
		::setenv("DISPLAY", Display.c_str(), 1);
	}
	~FXvfbSession()
	{
		// Runs even if the server never became ready, and waits for it so that no zombie process
		// is left. DISPLAY is put back only if the constructor changed it.
		if (Server > 0)
		{
			::kill(Server, SIGTERM);
			::waitpid(Server, nullptr, 0);
		}
		if (!bReady)
		{
			return;
		}
		if (PreviousDisplay.empty())
		{
			::unsetenv("DISPLAY");
		}
		else
		{
			::setenv("DISPLAY", PreviousDisplay.c_str(), 1);
		}
	}
	bool IsReady() const { return bReady; }
	// The DISPLAY prefix covers just the first simple command of the line. A $(...) or the part
	// after || takes the variable from this process, where the constructor has set the same value.
	// True means that the shell line as a whole exited with 0.
	bool Run(const std::string& Command) const { return std::system(("DISPLAY=" + Display + " " + Command).c_str()) == 0; }

private:
	std::string Display;
	std::string PreviousDisplay;
	pid_t Server = -1;
	bool bReady = false;
};

struct FRecordingSink : IWindowInputSink
{
	TArray<FWindowInputEvent> Events;
	void OnWindowInput(const FWindowInputEvent& Event) override { Events.Add(Event); }
	bool Saw(EWindowInputKind Kind, const TCHAR* Key) const
	{
		return Events.ContainsByPredicate([Kind, Key](const FWindowInputEvent& Event) { return Event.Kind == Kind && Event.Key == FName(Key); });
	}
};
} // namespace

TEST(SdlWindowTest, KeyboardAndMouseOfARealWindowArriveAsEngineEvents)
{
	if (std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
	{
		GTEST_SKIP() << "Xvfb and xdotool are not installed (Scripts/setup installs them)";
	}
	FXvfbSession Session;
	ASSERT_TRUE(Session.IsReady());
	ASSERT_TRUE(FSdlWindow::IsDisplayAvailable());
	std::unique_ptr<FSdlWindow> Window = FSdlWindow::Create(TEXT("Ostrel Grove input test"), FIntPoint(320, 200));
	ASSERT_NE(Window, nullptr);
	EXPECT_EQ(Window->GetSize(), FIntPoint(320, 200));
	EXPECT_EQ(Window->GetDesktopSize(), FIntPoint(1280, 720)) << "the private server's screen";
	FRecordingSink Sink;
	Window->PumpEvents(&Sink);
	const std::string Target = "$(xdotool search --name 'Ostrel Grove input test' | head -1)";
	// windowactivate needs a window manager, and the session starts none, so the focus is set
	// directly when it fails.
	ASSERT_TRUE(Session.Run("xdotool windowactivate --sync " + Target + " >/dev/null 2>&1 || xdotool windowfocus --sync " + Target));
	ASSERT_TRUE(Session.Run("xdotool mousemove --window " + Target + " 100 100 key --window " + Target + " w Escape click 1"));
	// From (100, 100) to (160, 60) is 60 to the right and 40 up, as X counts rows downwards.
	ASSERT_TRUE(Session.Run("xdotool mousemove --window " + Target + " 160 60"));
	// Waits at most 100 x 20 ms, about two seconds, and stops early once the click's release is
	// in.
	for (int32 Pump = 0; Pump < 100 && !Sink.Saw(EWindowInputKind::Released, TEXT("LeftMouseButton")); ++Pump)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
		Window->PumpEvents(&Sink);
	}
	// The last pointer move was sent after the click, so seeing the release does not mean the
	// motion has arrived. Another 200 ms gives it time.
	for (int32 Pump = 0; Pump < 10; ++Pump)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
		Window->PumpEvents(&Sink);
	}
	EXPECT_TRUE(Sink.Saw(EWindowInputKind::Pressed, TEXT("W")));
	EXPECT_TRUE(Sink.Saw(EWindowInputKind::Released, TEXT("W")));
	EXPECT_TRUE(Sink.Saw(EWindowInputKind::Pressed, TEXT("Escape")));
	EXPECT_TRUE(Sink.Saw(EWindowInputKind::Pressed, TEXT("LeftMouseButton")));
	EXPECT_TRUE(Sink.Saw(EWindowInputKind::Released, TEXT("LeftMouseButton")));
	// The mouse moved right and up: MouseX grows, MouseY (up positive) too.
	EXPECT_TRUE(Sink.Events.ContainsByPredicate(
		[](const FWindowInputEvent& Event) { return Event.Key == FName(TEXT("MouseX")) && Event.AxisValue > 0.0f; }));
	EXPECT_TRUE(Sink.Events.ContainsByPredicate(
		[](const FWindowInputEvent& Event) { return Event.Key == FName(TEXT("MouseY")) && Event.AxisValue > 0.0f; }));
	EXPECT_FALSE(Window->IsCloseRequested());
}

// The user settings' window modes: a window of a size, and borderless over the whole desktop.
TEST(SdlWindowTest, TheWindowTakesTheDisplayModeAsked)
{
	if (std::system("command -v Xvfb >/dev/null") != 0)
	{
		GTEST_SKIP() << "Xvfb is not installed (Scripts/setup installs it)";
	}
	FXvfbSession Session;
	ASSERT_TRUE(Session.IsReady());
	std::unique_ptr<FSdlWindow> Window = FSdlWindow::Create(TEXT("Ostrel Grove mode test"), FIntPoint(320, 200));
	ASSERT_NE(Window, nullptr);
	// Resizing is not immediate under X, so this polls for up to two seconds. The final comparison
	// tells a size reached from a timeout.
	const auto SettlesAt = [&Window](const FIntPoint& Size) {
		for (int32 Pump = 0; Pump < 100 && Window->GetSize() != Size; ++Pump)
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
			Window->PumpEvents(nullptr);
		}
		return Window->GetSize() == Size;
	};
	// In the second argument 2 means a window of the given size, while 1 covers the desktop
	// whatever size is passed.
	Window->SetDisplayMode(FIntPoint(640, 360), 2);
	EXPECT_TRUE(SettlesAt(FIntPoint(640, 360)));
	Window->SetDisplayMode(FIntPoint(640, 360), 1);
	EXPECT_TRUE(SettlesAt(FIntPoint(1280, 720))) << "borderless covers the desktop";
	// A size other than the earlier 640 x 360, so merely going back to the old window would not
	// pass.
	Window->SetDisplayMode(FIntPoint(480, 300), 2);
	EXPECT_TRUE(SettlesAt(FIntPoint(480, 300)));
}

// Another window taking the keyboard while W is held: the game window hears of it, so that the pawn stops walking.
TEST(SdlWindowTest, AnotherWindowTakingTheFocusIsReported)
{
	if (std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
	{
		GTEST_SKIP() << "Xvfb and xdotool are not installed (Scripts/setup installs them)";
	}
	FXvfbSession Session;
	ASSERT_TRUE(Session.IsReady());
	std::unique_ptr<FSdlWindow> Window = FSdlWindow::Create(TEXT("Ostrel Grove focus test"), FIntPoint(320, 200));
	ASSERT_NE(Window, nullptr);
	std::unique_ptr<FSdlWindow> Other = FSdlWindow::Create(TEXT("Ostrel Grove other window"), FIntPoint(200, 120));
	ASSERT_NE(Other, nullptr);
	FRecordingSink Sink;
	// Done is asked before each sleep, so a condition already met costs no time. The default of
	// 150 pumps allows about three seconds, and the caller must check afterwards whether the
	// condition was met.
	auto PumpUntil = [&Window, &Sink](auto&& Done, int32 Pumps = 150) {
		for (int32 Pump = 0; Pump < Pumps && !Done(); ++Pump)
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
			Window->PumpEvents(&Sink);
		}
	};
	const std::string Target = "$(xdotool search --name 'Ostrel Grove focus test' | head -1)";
	const std::string OtherTarget = "$(xdotool search --name 'Ostrel Grove other window' | head -1)";
	// Opening the other window may have moved the focus about: only what follows counts.
	ASSERT_TRUE(Session.Run("xdotool windowfocus --sync " + Target));
	// A condition that never holds turns this into a fixed wait of 200 ms, so that late focus
	// events land in the sink before it is emptied.
	PumpUntil([] { return false; }, 10);
	Sink.Events.Empty();
	ASSERT_TRUE(Session.Run("xdotool keydown --window " + Target + " w"));
	PumpUntil([&Sink] { return Sink.Saw(EWindowInputKind::Pressed, TEXT("W")); });
	ASSERT_TRUE(Sink.Saw(EWindowInputKind::Pressed, TEXT("W")));
	// A focus event carries no key, so it is looked up under the name None.
	EXPECT_FALSE(Sink.Saw(EWindowInputKind::FocusLost, TEXT("None")));

	ASSERT_TRUE(Session.Run("xdotool windowfocus --sync " + OtherTarget));
	PumpUntil([&Sink] { return Sink.Saw(EWindowInputKind::FocusLost, TEXT("None")); });
	EXPECT_TRUE(Sink.Saw(EWindowInputKind::FocusLost, TEXT("None")));
	Session.Run("xdotool keyup w");

	// Coming back is reported too.
	ASSERT_TRUE(Session.Run("xdotool windowfocus --sync " + Target));
	// The sink was emptied after the window first took the focus, so a FocusGained found in it
	// stands for this return.
	PumpUntil([&Sink] { return Sink.Saw(EWindowInputKind::FocusGained, TEXT("None")); });
	EXPECT_TRUE(Sink.Saw(EWindowInputKind::FocusGained, TEXT("None")));
}
