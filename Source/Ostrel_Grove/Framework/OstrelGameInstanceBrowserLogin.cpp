// The browser sign-in of the game instance: the service's approval page opens in the player's browser and the game
// polls the service every 2 s until the player approved, the attempt failed, five minutes passed or the player
// cancelled.

#include "Core/DateTime.h"
#include "Core/Logging.h"
#include "Core/PlatformProcess.h"
#include "Core/PlatformTime.h"
#include "Http/IHttpResponse.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/Framework/OstrelJsonText.h"
#include "Ostrel_Grove/Framework/OstrelRememberedSession.h"

namespace
{
// Shared by the poll start and the poll reply, so the player reads the same text whichever notices
// the deadline first.
const TCHAR* const ExpiredText = TEXT("Sign-in expired. Please try again.");
const TCHAR* const NotRespondingText = TEXT("The account service is not responding. Please try signing in again.");

} // namespace

void UOstrelGameInstance::RequestBrowserLogin()
{
	// A second request during either kind of sign-in is dropped without an event; the attempt
	// already running reports its own result.
	if (bLoginRequestInFlight)
	{
		return;
	}
	if (!HasConfiguredLoginApi())
	{
		BroadcastLoginFailure(TEXT("The online account service is not configured yet. Please try again once the service is available."));
		return;
	}
	// Raised before the request is bound, so that the reply handler captures the number of this
	// attempt.
	++BrowserLoginGeneration;
	BrowserLoginPollFailures = 0;
	// Busy with bPasswordLoginInFlight still false is what marks a browser sign-in;
	// CancelBrowserLogin and ResetBrowserLogin rely on that pair.
	bLoginRequestInFlight = true;
	const FHttpRequestPtr Request = CreateLoginApiRequest(TEXT("POST"), TEXT("login/start"));
	Request->SetHeader(TEXT("Content-Type"), TEXT("application/json"));
	Request->SetContentAsString(TEXT("{}"));
	Request->SetTimeout(BrowserLoginStartTimeoutSeconds);
	Request->OnProcessRequestComplete().BindLambda(
		[WeakThis = TWeakObjectPtr<UOstrelGameInstance>(this), Generation = BrowserLoginGeneration](
			FHttpRequestPtr, FHttpResponsePtr Response, bool bConnectedSuccessfully)
		{
			if (UOstrelGameInstance* GameInstance = WeakThis.Get())
			{
				GameInstance->HandleBrowserLoginStartResponse(Generation, Response, bConnectedSuccessfully);
			}
		});
	if (!Request->ProcessRequest())
	{
		TerminateBrowserLogin(TEXT("Could not start sign-in request. Please try again."));
	}
}

void UOstrelGameInstance::ResetBrowserLogin()
{
	// Raising the generation cuts off replies under way, and clearing the timer cuts off the next
	// poll; both are needed, as an attempt is waiting on one or the other. ClearAuthSession calls
	// this even when no browser sign-in is running.
	++BrowserLoginGeneration;
	GetTimerManager().ClearTimer(BrowserLoginPollTimer);
	BrowserLoginPollToken.Empty();
	BrowserLoginDeadline = 0.0;
	BrowserLoginPollFailures = 0;
	// A password sign-in keeps the busy state until its own reply.
	if (!bPasswordLoginInFlight)
	{
		bLoginRequestInFlight = false;
	}
}

void UOstrelGameInstance::TerminateBrowserLogin(const FString& Reason)
{
	// The reset comes before the event, so a listener that starts a new sign-in from it is not
	// turned away as busy.
	ResetBrowserLogin();
	BroadcastLoginFailure(Reason);
}

void UOstrelGameInstance::CancelBrowserLogin()
{
	if (bLoginRequestInFlight && !bPasswordLoginInFlight)
	{
		TerminateBrowserLogin(TEXT("Sign-in cancelled. You can try again."));
	}
}

void UOstrelGameInstance::HandleBrowserLoginStartResponse(int32 Generation, FHttpResponsePtr Response, bool bConnectedSuccessfully)
{
	// An attempt started as generation 5 and then cancelled leaves the counter at 6, so its late
	// reply, still carrying 5, ends here and opens no browser page.
	if (Generation != BrowserLoginGeneration)
	{
		return;
	}
	const TSharedPtr<FJsonObject> Reply =
		bConnectedSuccessfully && Response.IsValid() && Response->GetResponseCode() == 200 ? ParseJsonObjectText(Response->GetContentAsString())
																							: nullptr;
	FString BrowserURL;
	FString PollToken;
	// Only the service's own approval page is ever opened.
	const bool bUsable = Reply.IsValid() && Reply->TryGetStringField(TEXT("browser_url"), BrowserURL)
		&& Reply->TryGetStringField(TEXT("poll_token"), PollToken) && !PollToken.IsEmpty()
		&& BrowserURL.StartsWith(BuildLoginApiURL(TEXT("approve?")), ESearchCase::IgnoreCase);
	if (!bUsable)
	{
		TerminateBrowserLogin(TEXT("Could not start browser sign-in. Please try again."));
		return;
	}
	BrowserLoginPollToken = PollToken;
	// The lifetime runs from this reply, not from the player's click: a reply at second 100 puts
	// the deadline at second 400.
	BrowserLoginDeadline = FPlatformTime::Seconds() + BrowserLoginLifetimeSeconds;
	FPlatformProcess::LaunchURL(*BrowserURL, nullptr, nullptr);
	// The timer does not loop. Each poll is scheduled only after the previous one has been dealt
	// with, so a slow reply never has a second poll beside it.
	GetTimerManager().SetTimer(BrowserLoginPollTimer, [this] { PollBrowserLogin(); }, BrowserLoginPollIntervalSeconds, false);
}

void UOstrelGameInstance::PollBrowserLogin()
{
	if (!bLoginRequestInFlight)
	{
		return;
	}
	// Checked before each poll as well as on its reply, so an expired attempt sends nothing more.
	if (BrowserLoginDeadline <= FPlatformTime::Seconds())
	{
		TerminateBrowserLogin(ExpiredText);
		return;
	}
	const TSharedRef<FJsonObject> Body = MakeShared<FJsonObject>();
	Body->SetStringField(TEXT("poll_token"), BrowserLoginPollToken);
	const FHttpRequestPtr Request = CreateLoginApiRequest(TEXT("POST"), TEXT("login/poll"));
	Request->SetHeader(TEXT("Content-Type"), TEXT("application/json"));
	Request->SetContentAsString(WriteJsonObjectText(Body));
	Request->SetTimeout(BrowserLoginPollTimeoutSeconds);
	const int32 Generation = BrowserLoginGeneration;
	Request->OnProcessRequestComplete().BindLambda([WeakThis = TWeakObjectPtr<UOstrelGameInstance>(this), Generation](
													   FHttpRequestPtr, FHttpResponsePtr Response, bool bConnectedSuccessfully)
		{
			UOstrelGameInstance* GameInstance = WeakThis.Get();
			if (!GameInstance)
			{
				return;
			}
			const bool bReplied = bConnectedSuccessfully && Response.IsValid();
			// Without a reply the handler gets code 0 and an empty body, and bReplied as false
			// sends it down the retry path.
			if (GameInstance->HandleBrowserLoginPollResponse(Generation, bReplied, bReplied ? Response->GetResponseCode() : 0,
					bReplied ? Response->GetContentAsString() : FString()))
			{
				GameInstance->GetTimerManager().SetTimer(GameInstance->BrowserLoginPollTimer, [GameInstance] { GameInstance->PollBrowserLogin(); },
					BrowserLoginPollIntervalSeconds, false);
			}
		});
	// Nothing is left to do when the request is running, or when the attempt was ended or replaced
	// during the call, which a changed generation or a cleared busy flag shows.
	if (Request->ProcessRequest() || Generation != BrowserLoginGeneration || !bLoginRequestInFlight)
	{
		return;
	}
	// The poll could not even start: counted like a poll without a usable reply.
	if (BrowserLoginDeadline <= FPlatformTime::Seconds())
	{
		TerminateBrowserLogin(ExpiredText);
		return;
	}
	// The counter is shared with HandleBrowserLoginPollResponse. With a limit of 3, the first and
	// second failure schedule another poll and the third ends the attempt.
	if (++BrowserLoginPollFailures >= BrowserLoginMaxPollFailures)
	{
		TerminateBrowserLogin(NotRespondingText);
		return;
	}
	GetTimerManager().SetTimer(BrowserLoginPollTimer, [this] { PollBrowserLogin(); }, BrowserLoginPollIntervalSeconds, false);
}

bool UOstrelGameInstance::HandleBrowserLoginPollResponse(int32 Generation, bool bSucceeded, int32 StatusCode, const FString& Body)
{
	// Replies of an ended or replaced attempt
	if (Generation != BrowserLoginGeneration || !bLoginRequestInFlight)
	{
		return false;
	}
	// The deadline holds even against a successful reply
	if (BrowserLoginDeadline <= FPlatformTime::Seconds())
	{
		TerminateBrowserLogin(ExpiredText);
		return false;
	}

	// An answer of the service: pending, approved, or the end of the attempt
	if (bSucceeded && StatusCode < 500 && StatusCode != 429)
	{
		const TSharedPtr<FJsonObject> Reply = ParseJsonObjectText(Body);
		bool bPending = false;
		FString Token;
		// Pending takes both code 202 and a true "pending" field; a 202 without it falls through
		// to the failure below.
		if (Reply.IsValid() && StatusCode == 202 && Reply->TryGetBoolField(TEXT("pending"), bPending) && bPending)
		{
			UE_LOG(LogTemp, Log, TEXT("Browser sign-in: still waiting for approval in the web browser."));
			// Only failures in a row count: two failed polls, a pending answer and two more
			// failures still leave the attempt running.
			BrowserLoginPollFailures = 0;
			return true;
		}
		if (Reply.IsValid() && StatusCode == 200 && Reply->TryGetStringField(TEXT("token"), Token) && !Token.IsEmpty())
		{
			FString DisplayName;
			// The name is optional. When missing it stays empty, and GetEffectivePlayerDisplayName
			// then uses its fallback.
			Reply->TryGetStringField(TEXT("display_name"), DisplayName);
			// Clears the busy state and the poll timer before OnLoginSucceeded goes out, so
			// listeners see a finished sign-in. Token is a local copy and outlives the reset.
			ResetBrowserLogin();
			SetAuthSession(Token, DisplayName);
			// Deleted before the save below, because that save is skipped when the expiry is
			// missing or unreadable; the previous player's sign-in must not remain on disk then.
			ForgetRememberedSession(this);
			FString ExpiresText;
			FDateTime ExpiresAt;
			if (Reply->TryGetStringField(TEXT("expires_at"), ExpiresText) && FDateTime::ParseIso8601(*ExpiresText, ExpiresAt))
			{
				SaveRememberedSession(GetRememberedSessionPath(), BuildLoginApiURL(FString()), Token, DisplayName, ExpiresAt);
			}
			OnLoginSucceeded.Broadcast(Token, DisplayName);
			return false;
		}
		TerminateBrowserLogin(TEXT("Sign-in could not be completed. Please try again."));
		return false;
	}

	// No reply, or the service is overloaded or failing: a few retries
	if (++BrowserLoginPollFailures < BrowserLoginMaxPollFailures)
	{
		return true;
	}
	TerminateBrowserLogin(NotRespondingText);
	return false;
}
