// The account service's health check and the password sign-in of the game instance.

#include "Core/Logging.h"
#include "Http/IHttpResponse.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/Framework/OstrelJsonText.h"

namespace
{
// Only 2xx counts: 204 passes, while 304 is handled as a failure by both response handlers.
bool IsSuccessStatus(int32 Status)
{
	return Status >= 200 && Status <= 299;
}

// Fallback names a second field to read, not a default value. It is tried only when the first read
// fails, so a first field holding an empty string still wins and the caller gets the empty text.
FString StringFieldOr(const FJsonObject& Object, const TCHAR* Field, const TCHAR* Fallback)
{
	FString Value;
	if (Object.TryGetStringField(Field, Value) || Object.TryGetStringField(Fallback, Value))
	{
		return Value;
	}
	return FString();
}
} // namespace

void UOstrelGameInstance::RequestLoginServiceStatus()
{
	// A second call while a check is running is dropped without a broadcast; the running check's
	// result reaches the same listeners.
	if (bLoginServiceStatusRequestInFlight)
	{
		return;
	}
	if (!HasConfiguredLoginApi())
	{
		SetLoginServiceStatus(false, TEXT("Login service is not configured."));
		return;
	}
	const FString Path = LoginHealthPath.TrimStartAndEnd().IsEmpty() ? FString(TEXT("health")) : LoginHealthPath;
	const FHttpRequestPtr Request = CreateLoginApiRequest(TEXT("GET"), Path);
	Request->SetHeader(TEXT("Accept"), TEXT("application/json"));
	Request->SetTimeout(LoginHealthTimeoutSeconds);
	// The request can outlive the game instance, so the callback holds a weak pointer and does
	// nothing once the object is gone.
	Request->OnProcessRequestComplete().BindLambda(
		[WeakThis = TWeakObjectPtr<UOstrelGameInstance>(this)](FHttpRequestPtr, FHttpResponsePtr Response, bool bConnectedSuccessfully)
		{
			if (UOstrelGameInstance* GameInstance = WeakThis.Get())
			{
				GameInstance->HandleLoginServiceStatusResponse(Response, bConnectedSuccessfully);
			}
		});
	// Set before the request starts, so that a completion arriving during ProcessRequest is not
	// overwritten by a late true, which would block every later check.
	bLoginServiceStatusRequestInFlight = true;
	if (!Request->ProcessRequest())
	{
		bLoginServiceStatusRequestInFlight = false;
		SetLoginServiceStatus(false, TEXT("Could not start login service check."));
	}
}

void UOstrelGameInstance::HandleLoginServiceStatusResponse(FHttpResponsePtr Response, bool bConnectedSuccessfully)
{
	// Cleared ahead of the early returns and broadcasts, so a listener may start a new check from
	// within its handler.
	bLoginServiceStatusRequestInFlight = false;
	if (!bConnectedSuccessfully || !Response.IsValid())
	{
		SetLoginServiceStatus(false, TEXT("Login service is unreachable."));
		return;
	}
	const int32 Status = Response->GetResponseCode();
	if (!IsSuccessStatus(Status))
	{
		SetLoginServiceStatus(false, FString::Printf(TEXT("Login service returned HTTP %d."), Status));
		return;
	}
	FString Message;
	// The join flag is written here, before SetLoginServiceStatus broadcasts, so listeners that
	// read it see the value belonging to this reply.
	const bool bOnline = ParseLoginServiceHealth(Response->GetContentAsString(), Message, &bLastJoinServiceEnabled);
	SetLoginServiceStatus(bOnline, Message);
}

// Both outputs get their failure values first, so a body that is not JSON or lacks a boolean
// "online" needs no further clean-up. OutJoinEnabled may be null.
bool UOstrelGameInstance::ParseLoginServiceHealth(const FString& Body, FString& OutMessage, bool* OutJoinEnabled)
{
	if (OutJoinEnabled)
	{
		*OutJoinEnabled = false;
	}
	OutMessage = TEXT("Login service returned an invalid health response.");
	const TSharedPtr<FJsonObject> Health = ParseJsonObjectText(Body);
	bool bOnline = false;
	if (!Health.IsValid() || !Health->TryGetBoolField(TEXT("online"), bOnline))
	{
		return false;
	}
	// A blank "message" does not fall through to "status": with online true, message " " and
	// status "up", the result is "Online".
	OutMessage = StringFieldOr(*Health, TEXT("message"), TEXT("status")).TrimStartAndEnd();
	if (OutMessage.IsEmpty())
	{
		OutMessage = bOnline ? TEXT("Online") : TEXT("Offline");
	}
	bool bJoiningEnabled = false;
	// Joining needs an explicit true from an online service; online false with joining_enabled
	// true leaves it false.
	if (bOnline && OutJoinEnabled && Health->TryGetBoolField(TEXT("joining_enabled"), bJoiningEnabled))
	{
		*OutJoinEnabled = bJoiningEnabled;
	}
	return bOnline;
}

void UOstrelGameInstance::SetLoginServiceStatus(bool bOnline, const FString& Message)
{
	bLastLoginServiceOnline = bOnline;
	// Failures that never reach the parser would otherwise keep the join flag of an earlier
	// successful check.
	if (!bOnline)
	{
		bLastJoinServiceEnabled = false;
	}
	LastLoginServiceStatusMessage = Message.IsEmpty() ? FString(bOnline ? TEXT("Online") : TEXT("Offline")) : Message;
	OnLoginServiceStatusChanged.Broadcast(bLastLoginServiceOnline, LastLoginServiceStatusMessage);
}

void UOstrelGameInstance::BroadcastLoginFailure(const FString& Reason)
{
	OnLoginFailed.Broadcast(Reason.IsEmpty() ? FString(TEXT("Login failed.")) : Reason);
}

void UOstrelGameInstance::RequestLogin(const FString& Username, const FString& Password)
{
	if (bLoginRequestInFlight)
	{
		BroadcastLoginFailure(TEXT("Login already in progress."));
		return;
	}
	const FString TrimmedUsername = Username.TrimStartAndEnd();
	// The name is trimmed but the password is sent exactly as typed, so one made of spaces passes
	// this test.
	if (TrimmedUsername.IsEmpty() || Password.IsEmpty())
	{
		BroadcastLoginFailure(TEXT("Enter username and password."));
		return;
	}
	if (!HasConfiguredLoginApi())
	{
		BroadcastLoginFailure(TEXT("Login service is not configured."));
		return;
	}
	const TSharedRef<FJsonObject> Body = MakeShared<FJsonObject>();
	Body->SetStringField(TEXT("username"), TrimmedUsername);
	Body->SetStringField(TEXT("password"), Password);
	const FHttpRequestPtr Request = CreateLoginApiRequest(TEXT("POST"), TEXT("login"));
	Request->SetHeader(TEXT("Content-Type"), TEXT("application/json"));
	Request->SetContentAsString(WriteJsonObjectText(Body));
	// The trimmed name travels with the callback because the reply may carry no usable display
	// name.
	Request->OnProcessRequestComplete().BindLambda([WeakThis = TWeakObjectPtr<UOstrelGameInstance>(this), TrimmedUsername](
													   FHttpRequestPtr, FHttpResponsePtr Response, bool bConnectedSuccessfully)
		{
			if (UOstrelGameInstance* GameInstance = WeakThis.Get())
			{
				GameInstance->HandleLoginResponse(Response, bConnectedSuccessfully, TrimmedUsername);
			}
		});
	bLoginRequestInFlight = true;
	bPasswordLoginInFlight = true;
	if (!Request->ProcessRequest())
	{
		bLoginRequestInFlight = false;
		bPasswordLoginInFlight = false;
		BroadcastLoginFailure(TEXT("Could not start login request."));
	}
}

void UOstrelGameInstance::HandleLoginResponse(FHttpResponsePtr Response, bool bConnectedSuccessfully, const FString& TrimmedUsername)
{
	// Both flags drop before any outcome is broadcast, so a failure listener can call RequestLogin
	// again at once without being refused as in progress.
	bLoginRequestInFlight = false;
	bPasswordLoginInFlight = false;
	// Reachability and the reply's shape
	if (!bConnectedSuccessfully || !Response.IsValid())
	{
		BroadcastLoginFailure(TEXT("Login service is unreachable."));
		return;
	}
	if (!IsSuccessStatus(Response->GetResponseCode()))
	{
		BroadcastLoginFailure(FString::Printf(TEXT("Login failed (%d)."), Response->GetResponseCode()));
		return;
	}
	const TSharedPtr<FJsonObject> Reply = ParseJsonObjectText(Response->GetContentAsString());
	if (!Reply.IsValid())
	{
		BroadcastLoginFailure(TEXT("Login response was invalid."));
		return;
	}

	// Accepted unless the reply says otherwise
	bool bAccepted = true;
	// "success" decides when it is readable, and "valid" is consulted only otherwise. A reply with
	// neither passes this step but still needs a token below.
	if (!Reply->TryGetBoolField(TEXT("success"), bAccepted))
	{
		bAccepted = true;
		Reply->TryGetBoolField(TEXT("valid"), bAccepted);
	}
	if (!bAccepted)
	{
		FString Reason;
		Reply->TryGetStringField(TEXT("reason"), Reason);
		BroadcastLoginFailure(Reason.IsEmpty() ? FString(TEXT("Login was rejected.")) : Reason);
		return;
	}

	// The token and the name to show
	FString Token;
	// "authtoken" is read only when "token" is absent; a "token" that is present but unreadable as
	// a string ends in the missing-token failure.
	if (!Reply->TryGetStringField(TEXT("token"), Token) && !Reply->HasField(TEXT("token")))
	{
		Reply->TryGetStringField(TEXT("authtoken"), Token);
	}
	// Trimming serves the test alone; the token is stored as received.
	if (Token.TrimStartAndEnd().IsEmpty())
	{
		BroadcastLoginFailure(TEXT("Login response did not include a token."));
		return;
	}
	FString DisplayName = StringFieldOr(*Reply, TEXT("display_name"), TEXT("username"));
	// An empty "display_name" hides a filled "username" in the reply, so the name the player typed
	// is used then.
	if (DisplayName.TrimStartAndEnd().IsEmpty())
	{
		DisplayName = TrimmedUsername;
	}
	// The broadcast passes the stored members, not the locals, so the session must be set first.
	SetAuthSession(Token, DisplayName);
	OnLoginSucceeded.Broadcast(AuthSessionToken, AuthPlayerDisplayName);
}
