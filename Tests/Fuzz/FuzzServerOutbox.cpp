// The outbox's start-up recovery, which reads every durable record the dedicated server left in ServerPersistence,
// then the account database's replies to the posts it makes of them: the input is a mode byte, then a record file's
// bytes, an interrupted write's bytes and the reply content, cut at zero bytes. With the mode's low bit set the
// interrupted write belongs to the record (a superseded write), otherwise to an operation of its own.
#include "Core/Logging.h"
#include "FuzzScratchFolder.h"
#include "Ostrel_Grove/Persistence/OstrelServerOutbox.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace
{
const FString RecordId = TEXT("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
const FString InterruptedId = TEXT("11111111-2222-3333-4444-555555555555");
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static const FFuzzScratchFolder Scratch = [] {
		GLog->SetConsoleEnabled(false);
		return FFuzzScratchFolder();
	}();
	if (Size == 0)
	{
		return 0;
	}
	Scratch.Reset();
	const std::vector<std::string_view> Parts = FFuzzScratchFolder::Split(Data + 1, Size - 1, 3);
	FOstrelServerOutbox Outbox(Scratch.GetPath());
	FFuzzScratchFolder::WriteFile(Outbox.MakeServerOperationPath(RecordId), Parts[0]);
	const FString& PendingId = (Data[0] & 1) ? RecordId : InterruptedId;
	FFuzzScratchFolder::WriteFile(Outbox.MakeServerOperationPath(PendingId) + TEXT(".pending"), Parts[1]);

	TArray<FOstrelOutboxPost> Posts;
	Outbox.SetSender([&Posts](const FOstrelOutboxPost& Post) {
		Posts.Add(Post);
		return true;
	});
	Outbox.RecoverServerPersistence();
	const FString Reply = FString::FromUtf8(Parts[2]);
	for (const FOstrelOutboxPost& Post : Posts)
	{
		const FOstrelOutboxCompletion Completion = Outbox.HandleServerOperationResponse(Post.OperationId, Post.bIsDeath, true, 200, Reply);
		// A confirmed operation is forgotten together with its durable copy; a death only with the player's next life.
		const bool bConfirmed = Completion.Result == EOstrelOutboxResult::Accepted;
		if (bConfirmed && (Outbox.GetPendingOperations().Contains(Post.OperationId) ||
							  FFuzzScratchFolder::FileExists(Outbox.MakeServerOperationPath(Post.OperationId)) ||
							  (Post.bIsDeath && Completion.NewLifeId < 1)))
		{
			std::abort();
		}
	}
	return 0;
}
