/*
 * Loads layered ini files into memory, serves typed reads and writes on them, and saves what
 * differs from the base layer. CombineFromBuffer applies each accepted line to the merged sections
 * and, for the base layer, to a second copy as well; WriteToString compares the two and emits the
 * lines that lead from one to the other. The cache finds files by path or short name and, when
 * disk backed, loads unknown paths on demand. String and array setters pass through ModifySection,
 * which checks names and marks the file dirty; Flush, also run on destruction, writes dirty files.
 */
#include "Core/ConfigCacheIni.h"

#include "Core/ConsoleManager.h"
#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Paths.h"

#include <cmath>
#include <limits>

DEFINE_LOG_CATEGORY(LogConfig);

// Null until InitializeConfigSystem has loaded the global files, and null again from
// ShutdownConfigSystem on.
FConfigCacheIni* GConfig = nullptr;
// These names hold the full path of the saved copy, which is also the file's key in the cache.
// InitializeConfigSystem fills them, so a lookup made with them earlier finds nothing.
FString GEngineIni;
FString GGameIni;
FString GInputIni;
FString GGameUserSettingsIni;
FString GScalabilityIni;
FString GEditorSettingsIni;

namespace
{
// The folder of the saved per-user copies under Saved/Config/, as the engine names this platform.
const TCHAR* const IniPlatformName = TEXT("Linux");
// A damaged file must not flood the log: the first lines are reported one by one, the rest as a count.
constexpr int32 MaxReportedLinesPerSource = 20;

// Log calls print sections and keys that callers may pass as null, and %s needs a real string.
const TCHAR* OrEmpty(const TCHAR* Text)
{
	return Text ? Text : TEXT("");
}

// Tab is the one character below 0x20 that passes. Line ends do count as control characters here,
// so IsWritableValue has to excuse them itself.
bool IsControlCharacter(TCHAR Character)
{
	return (Character < 0x20 && Character != u'\t') || Character == 0x7F;
}

bool ContainsControlCharacter(const FString& Text)
{
	for (const TCHAR Character : Text.View())
	{
		if (IsControlCharacter(Character))
		{
			return true;
		}
	}
	return false;
}

// These are the prefixes ApplyLine acts on. A stored key must not begin with one, or it would be
// read back as a command on a shorter key.
bool IsLineCommandCharacter(TCHAR Character)
{
	return Character == u'+' || Character == u'-' || Character == u'.' || Character == u'!';
}

bool StartsComment(TCHAR Character)
{
	return Character == u';' || Character == u'#';
}

// The character a backslash escape inside quotes stands for; 0 when the pair is not an escape.
TCHAR UnescapedCharacter(TCHAR Escape)
{
	switch (Escape)
	{
	case u'"':
		return u'"';
	case u'\\':
		return u'\\';
	case u'n':
		return u'\n';
	case u'r':
		return u'\r';
	case u't':
		return u'\t';
	default:
		return 0;
	}
}

// Reads a double-quoted string starting at Text[Position] (which must be the quote), with \" \\ \n \r \t escapes;
// other backslashes stay as written, so Windows-style paths survive. Position ends just past the closing quote.
bool ReadQuotedString(const FString& Text, int32& Position, FString& OutString)
{
	if (Position >= Text.Len() || Text[Position] != u'"')
	{
		return false;
	}
	FString Result;
	for (int32 Index = Position + 1; Index < Text.Len(); ++Index)
	{
		const TCHAR Character = Text[Index];
		if (Character == u'"')
		{
			// Position and OutString are written only here, so a failed read leaves both as they
			// were.
			Position = Index + 1;
			OutString = Result;
			return true;
		}
		// A backslash that is the last character has nothing to escape and is kept as text.
		if (Character == u'\\' && Index + 1 < Text.Len())
		{
			// A pair that is no escape gives 0: the backslash is then added as it stands and the
			// next character is read in its own right, so C:\Saved stays C:\Saved.
			if (const TCHAR Escaped = UnescapedCharacter(Text[Index + 1]))
			{
				Result += Escaped;
				++Index;
				continue;
			}
		}
		Result += Character;
	}
	return false;
}

// A value that is one quoted string loses its quotes; anything else (including "a","b" struct text) stays as written.
FString UnquoteValue(const FString& Value)
{
	int32 Position = 0;
	FString Unquoted;
	// The closing quote must also end the value. For "a","b" the read stops at position 3 of 7, so
	// the text keeps its quotes; for "a" position and length are both 3 and the result is a.
	return ReadQuotedString(Value, Position, Unquoted) && Position == Value.Len() ? Unquoted : Value;
}

// Quotes are needed where the parser would change the value: a leading quote would be taken off,
// outer blanks trimmed, and a line end would cut the value short. An empty value needs none, since
// Key= already reads back as empty.
bool NeedsQuotes(const FString& Value)
{
	if (Value.IsEmpty())
	{
		return false;
	}
	return Value[0] == u'"' || FChar::IsWhitespace(Value[0]) || FChar::IsWhitespace(Value[Value.Len() - 1]) ||
		   Value.Contains(TEXT("\n"), ESearchCase::CaseSensitive) || Value.Contains(TEXT("\r"), ESearchCase::CaseSensitive);
}

// The reverse of ReadQuotedString. Backslashes must be doubled too: a literal backslash followed
// by n would otherwise come back as a line end.
FString QuoteValue(const FString& Value)
{
	FString Result(TEXT("\""));
	for (const TCHAR Character : Value.View())
	{
		switch (Character)
		{
		case u'"':
			Result += TEXT("\\\"");
			break;
		case u'\\':
			Result += TEXT("\\\\");
			break;
		case u'\n':
			Result += TEXT("\\n");
			break;
		case u'\r':
			Result += TEXT("\\r");
			break;
		case u'\t':
			Result += TEXT("\\t");
			break;
		default:
			Result += Character;
		}
	}
	return Result + TEXT("\"");
}

FString ValueToIniText(const FString& Value)
{
	return NeedsQuotes(Value) ? QuoteValue(Value) : Value;
}

// Values travel through ini text unchanged only when they hold no control characters besides tab and line ends.
bool IsWritableValue(const FString& Value)
{
	for (const TCHAR Character : Value.View())
	{
		// Line ends are let through because NeedsQuotes forces quoting for them and QuoteValue
		// turns them into escapes.
		if (IsControlCharacter(Character) && Character != u'\n' && Character != u'\r')
		{
			return false;
		}
	}
	return true;
}

// A key must read back as itself: no '=', no surrounding blanks, no leading comment or command character.
bool IsWritableKey(const FString& Key)
{
	// The empty test comes first because the later ones read Key[0]. A leading '[' is refused
	// since the parser would take the line for a section header.
	return !Key.IsEmpty() && Key.Equals(Key.TrimStartAndEnd(), ESearchCase::CaseSensitive) && !Key.Contains(TEXT("=")) &&
		   !ContainsControlCharacter(Key) && !StartsComment(Key[0]) && !IsLineCommandCharacter(Key[0]) && Key[0] != u'[';
}

// A ']' inside the name is allowed, because the parser closes a header at the last one: [A]B]
// reads back as A]B.
bool IsWritableSectionName(const FString& Section)
{
	return !Section.IsEmpty() && Section.Equals(Section.TrimStartAndEnd(), ESearchCase::CaseSensitive) &&
		   !ContainsControlCharacter(Section);
}

// Order and letter case both count, so a reordered array is treated as a change and gets saved.
bool ValuesEqual(const TArray<FString>& A, const TArray<FString>& B)
{
	if (A.Num() != B.Num())
	{
		return false;
	}
	for (int32 Index = 0; Index < A.Num(); ++Index)
	{
		if (!A[Index].Equals(B[Index], ESearchCase::CaseSensitive))
		{
			return false;
		}
	}
	return true;
}

// Looks at the first Count values only. WriteToString passes the current index to ask whether the
// same value came earlier in the array.
bool ContainsExactly(const TArray<FString>& Values, const FString& Value, int32 Count)
{
	for (int32 Index = 0; Index < Count; ++Index)
	{
		if (Values[Index].Equals(Value, ESearchCase::CaseSensitive))
		{
			return true;
		}
	}
	return false;
}

// Reports skipped lines of one source, the first few individually.
class FSkippedLineReport
{
public:
	explicit FSkippedLineReport(const FString& InSourceName) : SourceName(InSourceName) {}
	// The remainder is reported when the object goes away, so one report must cover exactly one
	// source. With 25 skipped lines, 20 are logged singly and the destructor adds "5 more".
	~FSkippedLineReport()
	{
		if (Count > MaxReportedLinesPerSource)
		{
			UE_LOG(LogConfig, Warning, TEXT("%s: %d more unreadable lines were skipped."), *SourceName, Count - MaxReportedLinesPerSource);
		}
	}

	void Skip(int32 LineNumber, const TCHAR* Reason)
	{
		if (++Count <= MaxReportedLinesPerSource)
		{
			UE_LOG(LogConfig, Warning, TEXT("%s: skipping line %d: %s."), *SourceName, LineNumber, Reason);
		}
	}
	int32 GetCount() const { return Count; }

private:
	FString SourceName;
	int32 Count = 0;
};

// Starting from X=1, the line +X=2 gives 1,2; +X=1 then changes nothing; .X=1 gives 1,2,1; -X=1
// removes both ones and leaves 2; !X=ClearArray drops the key, whatever follows the '='. A line
// without a command replaces all earlier values, so of two plain lines for one key the later wins.
void ApplyLine(FConfigSection& Section, TCHAR Command, const FString& Key, const FString& Value)
{
	switch (Command)
	{
	case u'+':
		Section.AddUnique(Key, Value);
		break;
	case u'.':
		Section.Add(Key, Value);
		break;
	case u'-':
		Section.RemoveValue(Key, Value);
		break;
	case u'!':
		Section.Remove(Key);
		break;
	default:
		Section.Set(Key, Value);
		break;
	}
}

// The fewest significant digits (from MinDigits up) that read back as exactly Value.
template <typename FloatType>
FString ShortestRoundTrip(FloatType Value, int32 MinDigits, int32 MaxDigits)
{
	FString Text;
	for (int32 Digits = MinDigits; Digits <= MaxDigits; ++Digits)
	{
		// The inner Printf builds the format, such as %.6g, and the outer one applies it. For the
		// float 0.1 six digits already read back exactly, so the text is 0.1 and not the
		// 0.100000001 that nine digits would give. If no length reads back, the longest text is
		// returned.
		Text = FString::Printf(*FString::Printf(TEXT("%%.%dg"), Digits), static_cast<double>(Value));
		FloatType Parsed{};
		if (LexTryParseString(Parsed, *Text) && Parsed == Value)
		{
			break;
		}
	}
	return Text;
}

// The display text of an INVTEXT("..."), LOCTEXT("key", "...") or NSLOCTEXT("ns", "key", "...") value.
bool UnwrapTextMacro(const FString& Value, FString& OutText)
{
	struct FMacro
	{
		const TCHAR* Name;
		int32 Arguments;
	};
	// The names are compared at the start of the value, so NSLOCTEXT( is not mistaken for the
	// LOCTEXT( it contains.
	for (const FMacro& Macro : {FMacro{TEXT("INVTEXT("), 1}, FMacro{TEXT("LOCTEXT("), 2}, FMacro{TEXT("NSLOCTEXT("), 3}})
	{
		if (!Value.StartsWith(Macro.Name, ESearchCase::CaseSensitive))
		{
			continue;
		}
		int32 Position = FCString::Strlen(Macro.Name);
		FString Argument;
		for (int32 Index = 0; Index < Macro.Arguments; ++Index)
		{
			while (Position < Value.Len() && FChar::IsWhitespace(Value[Position]))
			{
				++Position;
			}
			// Each argument overwrites the one before, so after the loop Argument holds the last,
			// which is the display text; key and namespace are only checked for form.
			if (!ReadQuotedString(Value, Position, Argument))
			{
				return false;
			}
			while (Position < Value.Len() && FChar::IsWhitespace(Value[Position]))
			{
				++Position;
			}
			const TCHAR Expected = Index + 1 < Macro.Arguments ? u',' : u')';
			if (Position >= Value.Len() || Value[Position] != Expected)
			{
				return false;
			}
			++Position;
		}
		// Text after the closing bracket means the value is not one single macro, and the caller
		// then uses it as written.
		if (Position != Value.Len())
		{
			return false;
		}
		OutText = Argument;
		return true;
	}
	return false;
}
} // namespace

// ----------------------------------------------------------------------------------------------------------------
// FConfigSection

const FConfigSection::FKeyValues* FConfigSection::FindKey(const FString& Key) const
{
	// Keys holds the entries in the order they were added and KeyIndex maps each name to its slot.
	// The returned pointer goes stale once Keys grows or DropKey compacts it.
	const int32* Slot = KeyIndex.Find(Key);
	return Slot ? &Keys[*Slot] : nullptr;
}

FConfigSection::FKeyValues& FConfigSection::FindOrAddKey(const FString& Key)
{
	if (const int32* Slot = KeyIndex.Find(Key))
	{
		return Keys[*Slot];
	}
	// Keys.Num() is the slot the next line creates, so the index entry must be made before the
	// array grows. The new entry has no values yet; callers add them at once.
	KeyIndex.Add(Key, Keys.Num());
	FKeyValues& Entry = Keys.AddDefaulted_GetRef();
	Entry.Key = Key;
	return Entry;
}

// Values, Counts and NumValues have to change together. Counts records how often each exact text
// occurs, and AddUnique and RemoveValue trust it instead of searching Values.
void FConfigSection::AppendValue(FKeyValues& Entry, const FString& Value)
{
	Entry.Values.Add(FConfigValue(Value));
	++Entry.Counts[Value.GetStd()];
	++NumValues;
}

void FConfigSection::ReplaceValues(FKeyValues& Entry, const TArray<FString>& Values)
{
	// The old values leave the total first because AppendValue counts the new ones in again:
	// replacing three values with two lowers NumValues by 3 and raises it by 2.
	NumValues -= Entry.Values.Num();
	Entry.Values.Reset();
	Entry.Counts.clear();
	for (const FString& Value : Values)
	{
		AppendValue(Entry, Value);
	}
}

void FConfigSection::DropKey(const FString& Key)
{
	const int32* Slot = KeyIndex.Find(Key);
	if (!Slot)
	{
		return;
	}
	FKeyValues& Entry = Keys[*Slot];
	NumValues -= Entry.Values.Num();
	// The slot is emptied in place and not erased, so the slots after it keep the positions
	// KeyIndex has for them.
	Entry = FKeyValues();
	KeyIndex.Remove(Key);
	// Compacted once most slots are empty, so dropping keys stays linear overall.
	if (++DroppedKeys <= Keys.Num() / 2)
	{
		return;
	}
	// With four slots the first two drops return above and the third comes here. Compacting moves
	// the entries, so pointers and references into Keys from before the call must not be used
	// afterwards.
	TArray<FKeyValues> Kept;
	KeyIndex.Empty();
	for (FKeyValues& Each : Keys)
	{
		// An empty name marks a dropped slot. This works because the parser and ModifySection both
		// refuse empty keys.
		if (!Each.Key.IsEmpty())
		{
			// The index entry is made before the move, while Each.Key still holds the name and
			// Kept.Num() is the slot it is about to take.
			KeyIndex.Add(Each.Key, Kept.Num());
			Kept.Add(std::move(Each));
		}
	}
	Keys = std::move(Kept);
	DroppedKeys = 0;
}

// A key with several values yields its first, so a scalar read of an array key returns the first
// element. The pointer must not be kept across a change to the section.
const FConfigValue* FConfigSection::Find(const FString& Key) const
{
	const FKeyValues* Entry = FindKey(Key);
	return Entry && !Entry->Values.IsEmpty() ? &Entry->Values[0] : nullptr;
}

// Values are appended to whatever OutValues already holds; GetArray clears its output before
// calling this.
void FConfigSection::MultiFind(const FString& Key, TArray<FString>& OutValues) const
{
	if (const FKeyValues* Entry = FindKey(Key))
	{
		for (const FConfigValue& Value : Entry->Values)
		{
			OutValues.Add(Value.GetValue());
		}
	}
}

TArray<FString> FConfigSection::GetValues(const FString& Key) const
{
	TArray<FString> Values;
	MultiFind(Key, Values);
	return Values;
}

TArray<FString> FConfigSection::GetKeys() const
{
	TArray<FString> Names;
	for (const FKeyValues& Entry : Keys)
	{
		if (!Entry.Key.IsEmpty())
		{
			Names.Add(Entry.Key);
		}
	}
	return Names;
}

// Values come out grouped by key, not in line order: A=1, B=2, .A=3 gives A=1, A=3, B=2. Dropped
// slots need no test here because they hold no values.
TArray<FConfigSection::FEntry> FConfigSection::GetEntries() const
{
	TArray<FEntry> Entries;
	for (const FKeyValues& Entry : Keys)
	{
		for (const FConfigValue& Value : Entry.Values)
		{
			Entries.Add(FEntry{Entry.Key, Value});
		}
	}
	return Entries;
}

void FConfigSection::Add(const FString& Key, const FString& Value)
{
	AppendValue(FindOrAddKey(Key), Value);
}

void FConfigSection::AddUnique(const FString& Key, const FString& Value)
{
	FKeyValues& Entry = FindOrAddKey(Key);
	// The lookup in Counts spares a long run of '+' lines from comparing each new value with all
	// earlier ones.
	const auto Count = Entry.Counts.find(Value.GetStd());
	if (Count == Entry.Counts.end() || Count->second == 0)
	{
		AppendValue(Entry, Value);
	}
}

bool FConfigSection::Set(const FString& Key, const FString& Value)
{
	FKeyValues& Entry = FindOrAddKey(Key);
	// A key with more than one value always counts as changed, because Set leaves exactly one. The
	// result decides in ModifySection whether the file becomes dirty.
	const bool bChanged = Entry.Values.Num() != 1 || !Entry.Values[0].GetValue().Equals(Value, ESearchCase::CaseSensitive);
	if (bChanged)
	{
		ReplaceValues(Entry, TArray<FString>{Value});
	}
	return bChanged;
}

bool FConfigSection::SetValues(const FString& Key, const TArray<FString>& Values)
{
	// A missing key reads as an empty array, so setting an empty array on it is no change.
	if (ValuesEqual(GetValues(Key), Values))
	{
		return false;
	}
	// A key without values is not kept; dropping it lets Contains and WriteToString see it as
	// gone.
	if (Values.IsEmpty())
	{
		DropKey(Key);
		return true;
	}
	ReplaceValues(FindOrAddKey(Key), Values);
	return true;
}

int32 FConfigSection::Remove(const FString& Key)
{
	const FKeyValues* Entry = FindKey(Key);
	// The count has to be taken before DropKey clears the entry.
	const int32 Removed = Entry ? Entry->Values.Num() : 0;
	DropKey(Key);
	return Removed;
}

int32 FConfigSection::RemoveValue(const FString& Key, const FString& Value)
{
	const int32* Slot = KeyIndex.Find(Key);
	if (!Slot)
	{
		return 0;
	}
	FKeyValues& Entry = Keys[*Slot];
	const auto Count = Entry.Counts.find(Value.GetStd());
	if (Count == Entry.Counts.end() || Count->second == 0)
	{
		return 0;
	}
	const int32 Removed = Entry.Values.RemoveAll([&Value](const FConfigValue& Each) { return Each.GetValue().Equals(Value, ESearchCase::CaseSensitive); });
	// RemoveAll took out every equal value, so the whole count goes, not just one from it.
	Entry.Counts.erase(Count);
	NumValues -= Removed;
	// NumValues has already been lowered, and DropKey subtracts the size of Values, now 0, so
	// nothing is taken off twice.
	if (Entry.Values.IsEmpty())
	{
		DropKey(Key);
	}
	return Removed;
}

void FConfigSection::Empty()
{
	Keys.Empty();
	KeyIndex.Empty();
	NumValues = 0;
	// This belongs to the old Keys array; carried over, it would make DropKey compact the new one
	// too early.
	DroppedKeys = 0;
}

// ----------------------------------------------------------------------------------------------------------------
// FConfigFile

const FConfigSection* FConfigFile::FindSection(const FString& Section) const
{
	return Sections.Find(Section);
}

FConfigSection* FConfigFile::FindSection(const FString& Section)
{
	return Sections.Find(Section);
}

FConfigSection& FConfigFile::FindOrAddSection(const FString& Section)
{
	return Sections.FindOrAdd(Section);
}

TArray<FString> FConfigFile::GetSectionNames() const
{
	TArray<FString> Names;
	Sections.GetKeys(Names);
	return Names;
}

// Layers the text on top of what the file already holds, so the order of calls decides which value
// wins. A bad line is skipped and the rest still applies. The result is the number of skipped
// lines, without the keys silently passed over below a broken header.
int32 FConfigFile::CombineFromBuffer(const FString& Contents, const FString& SourceName, bool bIsBaseLayer)
{
	FSkippedLineReport Report(SourceName);
	const std::u16string_view Text = Contents.View();
	FString SectionName;
	bool bInSection = false;
	// Keys under a broken header belong to no known section; the header's warning covers them.
	bool bAfterBrokenHeader = false;
	// The loop also runs when LineStart equals the text size, which handles an empty last line. A
	// line that ends with the text sets LineStart to size + 1 and so stops the loop.
	size_t LineStart = 0;
	for (int32 LineNumber = 1; LineStart <= Text.size(); ++LineNumber)
	{
		size_t LineEnd = Text.find_first_of(u"\r\n", LineStart);
		if (LineEnd == std::u16string_view::npos)
		{
			LineEnd = Text.size();
		}
		FString Line = FString(Text.substr(LineStart, LineEnd - LineStart)).TrimStartAndEnd();
		// A carriage return followed by a line feed is stepped over as one line end, which keeps
		// the reported line numbers in step with a text editor. In "a\r\nb" the first line ends at
		// 1 and the next starts at 3.
		LineStart = LineEnd + ((LineEnd + 1 < Text.size() && Text[LineEnd] == u'\r' && Text[LineEnd + 1] == u'\n') ? 2 : 1);
		// A byte order mark left in front would hide the '[' of a header on the first line.
		if (LineNumber == 1 && !Line.IsEmpty() && Line[0] == 0xFEFF)
		{
			Line = Line.Mid(1);
		}

		// A comment is recognised only at the start of a line; after a key, ';' and '#' are part
		// of the value.
		if (Line.IsEmpty() || StartsComment(Line[0]))
		{
			continue;
		}
		if (ContainsControlCharacter(Line))
		{
			Report.Skip(LineNumber, TEXT("it holds unreadable (binary) characters"));
			continue;
		}
		if (Line[0] == u'[')
		{
			int32 Close = INDEX_NONE;
			Line.FindLastChar(u']', Close);
			const FString After = Close == INDEX_NONE ? FString() : Line.Mid(Close + 1).TrimStart();
			const FString Name = Close == INDEX_NONE ? FString() : Line.Mid(1, Close - 1).TrimStartAndEnd();
			// After the closing bracket only a comment may follow: [Audio] ; note is accepted as
			// Audio, while [Audio] note is refused.
			if (Close == INDEX_NONE || Name.IsEmpty() || (!After.IsEmpty() && !StartsComment(After[0])))
			{
				Report.Skip(LineNumber,
					TEXT("a section header needs a name and a closing ']'; its keys are skipped up to the next section"));
				// Leaving the section keeps the keys below a broken header from landing in the
				// section before it.
				bInSection = false;
				bAfterBrokenHeader = true;
				continue;
			}
			SectionName = Name;
			bInSection = true;
			bAfterBrokenHeader = false;
			// The section is entered even if no key follows, so DoesSectionExist finds it. The
			// base copy below lets WriteToString leave out the header when nothing has changed.
			Sections.FindOrAdd(SectionName);
			if (bIsBaseLayer)
			{
				BaseSections.FindOrAdd(SectionName);
			}
			continue;
		}
		if (!bInSection)
		{
			if (!bAfterBrokenHeader)
			{
				Report.Skip(LineNumber, TEXT("a key must follow a [Section] header"));
			}
			continue;
		}
		int32 Equals = INDEX_NONE;
		// The key ends at the first '=', so Path=a=b stores a=b under Path.
		if (!Line.FindChar(u'=', Equals))
		{
			Report.Skip(LineNumber, TEXT("a key needs '=' and a value"));
			continue;
		}
		FString Key = Line.Left(Equals).TrimEnd();
		TCHAR Command = 0;
		if (!Key.IsEmpty() && IsLineCommandCharacter(Key[0]))
		{
			Command = Key[0];
			Key = Key.Mid(1).TrimStart();
		}
		// This also catches a line such as +=1, whose name is empty once the command is taken off.
		if (Key.IsEmpty())
		{
			Report.Skip(LineNumber, TEXT("the key name is empty"));
			continue;
		}
		// The end of the line was trimmed above, so only blanks after the '=' are left to remove.
		// Blanks inside quotes survive both trims.
		const FString Value = UnquoteValue(Line.Mid(Equals + 1).TrimStart());
		ApplyLine(Sections.FindOrAdd(SectionName), Command, Key, Value);
		// A base line goes to both copies, a saved line to the merged one alone; that difference
		// is what WriteToString later finds.
		if (bIsBaseLayer)
		{
			ApplyLine(BaseSections.FindOrAdd(SectionName), Command, Key, Value);
		}
	}
	return Report.GetCount();
}

// False means nothing was applied, because the file is missing, too large or could not be read.
// Skipped lines do not make it fail. A missing file is not logged, as either layer may be absent.
bool FConfigFile::CombineFromFile(const FString& Filename, bool bIsBaseLayer)
{
	if (!FPaths::FileExists(Filename))
	{
		return false;
	}
	// A settings file is a few kilobytes; one far larger is damaged or planted, and reading it would only stall the start.
	const int64 Size = IFileManager::Get().FileSize(*Filename);
	if (Size > MaxFileBytes)
	{
		UE_LOG(LogConfig, Warning, TEXT("Configuration file %s is %lld bytes, more than the %lld a configuration file may hold; it is not read and its defaults are used."),
			*Filename, static_cast<long long>(Size), static_cast<long long>(MaxFileBytes));
		return false;
	}
	FString Contents;
	if (!FFileHelper::LoadFileToString(Contents, *Filename))
	{
		UE_LOG(LogConfig, Warning, TEXT("Could not read configuration file %s."), *Filename);
		return false;
	}
	CombineFromBuffer(Contents, Filename, bIsBaseLayer);
	return true;
}

// Produces the text that, read on top of the base layer, gives each key its current values again.
// If the base holds X=1,2 and X is now 1,2,2, the lines are !X=ClearArray, +X=1, +X=2 and .X=2. A
// file without a base layer is written out in full.
FString FConfigFile::WriteToString() const
{
	FString Out;
	for (const auto& SectionPair : Sections)
	{
		const FConfigSection& Section = SectionPair.Value;
		const FConfigSection* Base = BaseSections.Find(SectionPair.Key);
		TArray<FString> Lines;
		for (const FString& Key : Section.GetKeys())
		{
			const TArray<FString> Values = Section.GetValues(Key);
			const TArray<FString> BaseValues = Base ? Base->GetValues(Key) : TArray<FString>();
			if (ValuesEqual(Values, BaseValues))
			{
				continue;
			}
			// A plain line replaces whatever the base holds, so a single value needs no clearing
			// line first.
			if (Values.Num() == 1)
			{
				Lines.Add(Key + TEXT("=") + ValueToIniText(Values[0]));
				continue;
			}
			if (!BaseValues.IsEmpty())
			{
				// '+' and '.' add to the base values, so these have to be cleared first. ApplyLine
				// ignores the word after '=', but the parser refuses a line that has no '='.
				Lines.Add(TEXT("!") + Key + TEXT("=ClearArray"));
			}
			for (int32 Index = 0; Index < Values.Num(); ++Index)
			{
				// '+' would drop a repeated value, so repeats are written with '.'.
				const TCHAR* Command = ContainsExactly(Values, Values[Index], Index) ? TEXT(".") : TEXT("+");
				Lines.Add(Command + Key + TEXT("=") + ValueToIniText(Values[Index]));
			}
		}
		// A key that was removed needs its own line, or the base layer would bring it back at the
		// next load.
		if (Base)
		{
			for (const FString& Key : Base->GetKeys())
			{
				if (!Section.Contains(Key))
				{
					Lines.Add(TEXT("!") + Key + TEXT("=ClearArray"));
				}
			}
		}
		// A section the base layers already have needs no header of its own unless something in it changed.
		if (Lines.IsEmpty() && Base)
		{
			continue;
		}
		if (!Out.IsEmpty())
		{
			Out += TEXT("\n");
		}
		Out += TEXT("[") + SectionPair.Key + TEXT("]\n");
		for (const FString& Line : Lines)
		{
			Out += Line + TEXT("\n");
		}
	}
	return Out;
}

// True means nothing is left to save, which includes a file that was not dirty. On each failure
// bDirty stays set, so a later Flush tries again.
bool FConfigFile::Write()
{
	if (!bDirty)
	{
		return true;
	}
	if (SaveFilename.IsEmpty())
	{
		return false;
	}
	if (!WriteBlockedReason.IsEmpty())
	{
		UE_LOG(LogConfig, Error, TEXT("Not saving configuration to %s: %s."), *SaveFilename, *WriteBlockedReason);
		return false;
	}
	const FString Contents = WriteToString();
	// Without differences no empty file is created. An existing file is still rewritten, or its
	// old overrides would return at the next load.
	if (Contents.IsEmpty() && !FPaths::FileExists(SaveFilename))
	{
		bDirty = false;
		return true;
	}
	if (!FFileHelper::SaveStringToFileDurably(Contents, *SaveFilename, FFileHelper::EEncodingOptions::ForceUTF8WithoutBOM))
	{
		UE_LOG(LogConfig, Error, TEXT("Could not save configuration to %s; the changes stay pending."), *SaveFilename);
		return false;
	}
	bDirty = false;
	return true;
}

// ----------------------------------------------------------------------------------------------------------------
// FConfigCacheIni

FConfigCacheIni::FConfigCacheIni(EConfigCacheType InType) : Type(InType) {}

FConfigCacheIni::~FConfigCacheIni()
{
	// Saves pending changes of a disk-backed cache; a cache of another type writes nothing.
	Flush(false);
}

void FConfigCacheIni::InitializeConfigSystem()
{
	// An earlier cache is flushed and removed first, so the files read below already hold its
	// changes.
	ShutdownConfigSystem();
	auto* Config = new FConfigCacheIni(EConfigCacheType::DiskBacked);
	Config->LoadGlobalIniFile(GEngineIni, TEXT("Engine"));
	Config->LoadGlobalIniFile(GGameIni, TEXT("Game"));
	Config->LoadGlobalIniFile(GInputIni, TEXT("Input"));
	Config->LoadGlobalIniFile(GGameUserSettingsIni, TEXT("GameUserSettings"));
	Config->LoadGlobalIniFile(GScalabilityIni, TEXT("Scalability"));
	// Only the path is set here. The file itself is loaded by Find when it is first asked for, if
	// it exists.
	GEditorSettingsIni = GetDestIniFilename(TEXT("EditorSettings"));
	// Assigned after the global files are in, so a half-filled cache is not reachable through
	// GConfig.
	GConfig = Config;
	UE_LOG(LogConfig, Log, TEXT("Configuration read from %s, saved copies in %s."), *FPaths::ProjectConfigDir(),
		*FPaths::Combine(FPaths::GeneratedConfigDir(), IniPlatformName));
	LoadConsoleVariablesFromINI();
}

void FConfigCacheIni::ShutdownConfigSystem()
{
	// GConfig is cleared before the delete, so code that runs during the final flush sees null and
	// not an object being destroyed. On the first start Previous is null and the delete does
	// nothing.
	FConfigCacheIni* Previous = GConfig;
	GConfig = nullptr;
	delete Previous;
}

void FConfigCacheIni::LoadConsoleVariablesFromINI()
{
	// All three sections are looked up under GEngineIni, so LoadGlobalIniFile must have filled
	// that name before this runs.
	ApplyCVarSettingsFromIni(TEXT("/Script/Engine.RendererSettings"), GEngineIni, ECVF_SetByProjectSetting);
	ApplyCVarSettingsFromIni(TEXT("SystemSettings"), GEngineIni, ECVF_SetBySystemSettingsIni);
	ApplyCVarSettingsFromIni(TEXT("ConsoleVariables"), GEngineIni, ECVF_SetByConsoleVariablesIni);
}

FString FConfigCacheIni::GetDestIniFilename(const TCHAR* BaseIniName)
{
	// For "Game" this gives Linux/Game.ini below the generated config folder.
	return FPaths::Combine(FPaths::GeneratedConfigDir(), IniPlatformName, FString(BaseIniName) + TEXT(".ini"));
}

void FConfigCacheIni::LoadLocalIniFile(FConfigFile& ConfigFile, const TCHAR* BaseIniName)
{
	ConfigFile = FConfigFile();
	ConfigFile.Name = BaseIniName;
	ConfigFile.SaveFilename = GetDestIniFilename(BaseIniName);
	// The base layer, such as DefaultEngine.ini, must come first: the saved copy holds only
	// differences and its commands act on the base values.
	ConfigFile.CombineFromFile(FPaths::Combine(FPaths::ProjectConfigDir(), FString(TEXT("Default")) + BaseIniName + TEXT(".ini")), true);
	// CombineFromFile also returns false for a missing file, so existence is tested separately.
	// Only a file that is there but was not read blocks saving; a missing one may be created.
	if (FPaths::FileExists(ConfigFile.SaveFilename) && !ConfigFile.CombineFromFile(ConfigFile.SaveFilename, false))
	{
		ConfigFile.BlockWriting(TEXT("the existing file could not be read, and saving would replace it"));
	}
}

void FConfigCacheIni::LoadGlobalIniFile(FString& OutFinalIniFilename, const TCHAR* BaseIniName)
{
	auto File = std::make_unique<FConfigFile>();
	LoadLocalIniFile(*File, BaseIniName);
	// Copied out before the file object is moved into the map under this path.
	OutFinalIniFilename = File->SaveFilename;
	Files.Add(OutFinalIniFilename, std::move(File));
}

const FConfigFile* FConfigCacheIni::FindConfigFile(const FString& Filename) const
{
	if (Filename.IsEmpty())
	{
		return nullptr;
	}
	// The full path is tried first. The loop below then accepts the short name, so "Engine" finds
	// the file saved as Engine.ini; files loaded on demand have no short name and are found by
	// path alone.
	if (const std::unique_ptr<FConfigFile>* File = Files.Find(Filename))
	{
		return File->get();
	}
	for (const auto& Pair : Files)
	{
		if (!Pair.Value->Name.IsEmpty() && Pair.Value->Name == Filename)
		{
			return Pair.Value.get();
		}
	}
	return nullptr;
}

FConfigFile* FConfigCacheIni::FindConfigFile(const FString& Filename)
{
	// The cache is not const in this overload, so casting const away is valid and the lookup is
	// written only once.
	return const_cast<FConfigFile*>(static_cast<const FConfigCacheIni*>(this)->FindConfigFile(Filename));
}

FConfigFile* FConfigCacheIni::Find(const FString& Filename)
{
	if (FConfigFile* Existing = FindConfigFile(Filename))
	{
		return Existing;
	}
	// A cache that is not disk backed knows only the files put into it and does not look on disk.
	if (Type != EConfigCacheType::DiskBacked || Filename.IsEmpty() || !FPaths::FileExists(Filename))
	{
		return nullptr;
	}
	auto File = std::make_unique<FConfigFile>();
	File->SaveFilename = Filename;
	// Loaded as a non-base layer, so BaseSections stays empty and a save writes every key. A file
	// that fails to load is not cached, and the next call tries it again.
	if (!File->CombineFromFile(Filename, false))
	{
		return nullptr;
	}
	// Taken before the move. The map owns the object through a unique_ptr, so this pointer
	// survives growth of the map and ends only when the file is removed or replaced.
	FConfigFile* Loaded = File.get();
	Files.Add(Filename, std::move(File));
	return Loaded;
}

void FConfigCacheIni::SetFile(const FString& Filename, const FConfigFile* NewConfigFile)
{
	if (!NewConfigFile || Filename.IsEmpty())
	{
		return;
	}
	// The cache stores its own copy; later changes to the caller's object do not reach it.
	Files.Add(Filename, std::make_unique<FConfigFile>(*NewConfigFile));
}

// Does no write of its own. Flush with bRemoveFromCache writes the file before it is removed.
void FConfigCacheIni::RemoveFile(const FString& Filename)
{
	Files.Remove(Filename);
}

TArray<FString> FConfigCacheIni::GetFilenames() const
{
	TArray<FString> Names;
	Files.GetKeys(Names);
	return Names;
}

// Not const because Find may load the file. A null section or key gives null like a missing one.
// The result points into the section and must be used before the next change.
const FConfigValue* FConfigCacheIni::FindValue(const TCHAR* Section, const TCHAR* Key, const FString& Filename)
{
	const FConfigFile* File = Find(Filename);
	const FConfigSection* FoundSection = File && Section ? File->FindSection(Section) : nullptr;
	return FoundSection && Key ? FoundSection->Find(Key) : nullptr;
}

bool FConfigCacheIni::GetString(const TCHAR* Section, const TCHAR* Key, FString& Value, const FString& Filename)
{
	const FConfigValue* Found = FindValue(Section, Key, Filename);
	if (!Found)
	{
		return false;
	}
	// Value is written only on success; GetStringOrDefault relies on that.
	Value = Found->GetValue();
	return true;
}

bool FConfigCacheIni::GetText(const TCHAR* Section, const TCHAR* Key, FText& Value, const FString& Filename)
{
	FString Text;
	if (!GetString(Section, Key, Text, Filename))
	{
		return false;
	}
	FString Unwrapped;
	// INVTEXT("Hi") gives Hi, and a value that is no complete macro becomes the text as it stands.
	Value = FText::FromString(UnwrapTextMacro(Text, Unwrapped) ? Unwrapped : Text);
	return true;
}

bool FConfigCacheIni::GetInt(const TCHAR* Section, const TCHAR* Key, int32& Value, const FString& Filename)
{
	FString Text;
	if (!GetString(Section, Key, Text, Filename))
	{
		return false;
	}
	double Number = 0.0;
	if (LexTryParseString(Value, *Text))
	{
		return true;
	}
	// Text that fails as an integer is tried as a number and cut towards zero: 3.7 gives 3 and
	// -0.5 gives 0. The open bounds one beyond each limit fit this cut: 2147483647.9 still becomes
	// the largest int32, 2147483648 is refused. The test must precede the cast, which is undefined
	// outside the range.
	if (LexTryParseString(Number, *Text) && std::isfinite(Number) && Number > double(std::numeric_limits<int32>::min()) - 1.0 &&
		Number < double(std::numeric_limits<int32>::max()) + 1.0)
	{
		Value = static_cast<int32>(Number);
		return true;
	}
	// Section and Key can be printed directly, because GetString succeeds only when both are
	// non-null.
	UE_LOG(LogConfig, Warning, TEXT("[%s] %s=%s in %s is not a whole number; it is ignored."), Section, Key, *Text, *Filename);
	return false;
}

bool FConfigCacheIni::GetFloat(const TCHAR* Section, const TCHAR* Key, float& Value, const FString& Filename)
{
	double Number = 0.0;
	if (!GetDouble(Section, Key, Number, Filename))
	{
		return false;
	}
	// A number may be finite as a double and still not fit: 1e39 turns into infinity as a float
	// and is refused.
	if (!std::isfinite(static_cast<float>(Number)))
	{
		UE_LOG(LogConfig, Warning, TEXT("[%s] %s in %s is out of range for a float; it is ignored."), OrEmpty(Section), OrEmpty(Key),
			*Filename);
		return false;
	}
	Value = static_cast<float>(Number);
	return true;
}

bool FConfigCacheIni::GetDouble(const TCHAR* Section, const TCHAR* Key, double& Value, const FString& Filename)
{
	FString Text;
	if (!GetString(Section, Key, Text, Filename))
	{
		return false;
	}
	double Number = 0.0;
	// A text that parses as infinity or NaN is refused too, so callers receive finite numbers
	// only.
	if (!LexTryParseString(Number, *Text) || !std::isfinite(Number))
	{
		UE_LOG(LogConfig, Warning, TEXT("[%s] %s=%s in %s is not a finite number; it is ignored."), Section, Key, *Text, *Filename);
		return false;
	}
	Value = Number;
	return true;
}

bool FConfigCacheIni::GetBool(const TCHAR* Section, const TCHAR* Key, bool& Value, const FString& Filename)
{
	FString Text;
	if (!GetString(Section, Key, Text, Filename))
	{
		return false;
	}
	if (!LexTryParseString(Value, *Text))
	{
		UE_LOG(LogConfig, Warning, TEXT("[%s] %s=%s in %s is not True or False; it is ignored."), Section, Key, *Text, *Filename);
		return false;
	}
	return true;
}

int32 FConfigCacheIni::GetArray(const TCHAR* Section, const TCHAR* Key, TArray<FString>& Values, const FString& Filename)
{
	// Cleared up front, so a missing file, section or key gives an empty array and 0, not
	// leftovers from the caller.
	Values.Reset();
	const FConfigFile* File = Find(Filename);
	const FConfigSection* FoundSection = File && Section ? File->FindSection(Section) : nullptr;
	if (FoundSection && Key)
	{
		FoundSection->MultiFind(Key, Values);
	}
	return Values.Num();
}

bool FConfigCacheIni::GetSection(const TCHAR* Section, TArray<FString>& Result, const FString& Filename)
{
	Result.Reset();
	const FConfigFile* File = Find(Filename);
	const FConfigSection* FoundSection = File && Section ? File->FindSection(Section) : nullptr;
	if (!FoundSection)
	{
		return false;
	}
	// The lines hold the stored values without quotes or command prefixes, so a value with a line
	// end spans several lines. An existing section without keys returns true and no lines.
	for (const FConfigSection::FEntry& Entry : FoundSection->GetEntries())
	{
		Result.Add(Entry.Key + TEXT("=") + Entry.Value.GetValue());
	}
	return true;
}

bool FConfigCacheIni::GetSectionNames(const FString& Filename, TArray<FString>& OutSectionNames)
{
	const FConfigFile* File = Find(Filename);
	if (!File)
	{
		return false;
	}
	OutSectionNames = File->GetSectionNames();
	return true;
}

bool FConfigCacheIni::DoesSectionExist(const TCHAR* Section, const FString& Filename)
{
	const FConfigFile* File = Find(Filename);
	return File && Section && File->FindSection(Section) != nullptr;
}

FString FConfigCacheIni::GetStringOrDefault(const TCHAR* Section, const TCHAR* Key, const FString& DefaultValue, const FString& Filename)
{
	FString Value = DefaultValue;
	GetString(Section, Key, Value, Filename);
	return Value;
}

int32 FConfigCacheIni::GetIntOrDefault(const TCHAR* Section, const TCHAR* Key, int32 DefaultValue, const FString& Filename)
{
	int32 Value = DefaultValue;
	GetInt(Section, Key, Value, Filename);
	return Value;
}

float FConfigCacheIni::GetFloatOrDefault(const TCHAR* Section, const TCHAR* Key, float DefaultValue, const FString& Filename)
{
	// GetFloat assigns Value only after its checks, so an unreadable or out-of-range number gives
	// the default as well.
	float Value = DefaultValue;
	GetFloat(Section, Key, Value, Filename);
	return Value;
}

bool FConfigCacheIni::GetBoolOrDefault(const TCHAR* Section, const TCHAR* Key, bool DefaultValue, const FString& Filename)
{
	bool Value = DefaultValue;
	GetBool(Section, Key, Value, Filename);
	return Value;
}

bool FConfigCacheIni::ModifySection(const TCHAR* Section, const TCHAR* Key, const FString& Filename,
	TFunctionRef<bool(FConfigSection&)> Change)
{
	// A null name becomes empty text and fails the name checks below, so the Change callbacks can
	// use Key without testing it.
	const FString SectionName(Section ? Section : TEXT(""));
	const FString KeyName(Key ? Key : TEXT(""));
	FConfigFile* File = Find(Filename);
	if (!File)
	{
		UE_LOG(LogConfig, Warning, TEXT("Cannot change [%s] %s: no configuration file '%s' is loaded."), *SectionName, *KeyName, *Filename);
		return false;
	}
	// Checked before FindOrAddSection, so a name that cannot be stored does not leave a new
	// section behind.
	if (!IsWritableSectionName(SectionName) || !IsWritableKey(KeyName))
	{
		UE_LOG(LogConfig, Warning, TEXT("Cannot change [%s] %s in %s: that section or key name cannot be stored in an ini file."),
			*SectionName, *KeyName, *Filename);
		return false;
	}
	// Change reports whether anything differs. Storing the value a key already has returns false
	// and leaves bDirty alone, which avoids a needless write.
	if (!Change(File->FindOrAddSection(SectionName)))
	{
		return false;
	}
	File->bDirty = true;
	return true;
}

void FConfigCacheIni::SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value, const FString& Filename)
{
	// A null value is stored as empty text; the key remains.
	const FString Text(Value ? Value : TEXT(""));
	if (!IsWritableValue(Text))
	{
		UE_LOG(LogConfig, Warning, TEXT("Cannot store [%s] %s in %s: the value holds control characters."), OrEmpty(Section),
			OrEmpty(Key), *Filename);
		return;
	}
	ModifySection(Section, Key, Filename, [&](FConfigSection& Target) { return Target.Set(Key, Text); });
}

void FConfigCacheIni::SetText(const TCHAR* Section, const TCHAR* Key, const FText& Value, const FString& Filename)
{
	// Only the display string is stored, without a text macro around it.
	SetString(Section, Key, *Value.ToString(), Filename);
}

void FConfigCacheIni::SetInt(const TCHAR* Section, const TCHAR* Key, int32 Value, const FString& Filename)
{
	SetString(Section, Key, *FString::Printf(TEXT("%d"), Value), Filename);
}

void FConfigCacheIni::SetFloat(const TCHAR* Section, const TCHAR* Key, float Value, const FString& Filename)
{
	// GetDouble refuses infinity and NaN, so such a value could be saved but not read back.
	if (!std::isfinite(Value))
	{
		UE_LOG(LogConfig, Warning, TEXT("Cannot store [%s] %s in %s: the value is not a finite number."), OrEmpty(Section),
			OrEmpty(Key), *Filename);
		return;
	}
	// Nine significant digits tell any two floats apart, so the search ends in an exact text.
	SetString(Section, Key, *ShortestRoundTrip(Value, 6, 9), Filename);
}

void FConfigCacheIni::SetDouble(const TCHAR* Section, const TCHAR* Key, double Value, const FString& Filename)
{
	if (!std::isfinite(Value))
	{
		UE_LOG(LogConfig, Warning, TEXT("Cannot store [%s] %s in %s: the value is not a finite number."), OrEmpty(Section),
			OrEmpty(Key), *Filename);
		return;
	}
	// Doubles need up to seventeen digits: 0.1 is done at six, while one third takes sixteen.
	SetString(Section, Key, *ShortestRoundTrip(Value, 6, 17), Filename);
}

void FConfigCacheIni::SetBool(const TCHAR* Section, const TCHAR* Key, bool Value, const FString& Filename)
{
	SetString(Section, Key, Value ? TEXT("True") : TEXT("False"), Filename);
}

void FConfigCacheIni::SetArray(const TCHAR* Section, const TCHAR* Key, const TArray<FString>& Values, const FString& Filename)
{
	// All values are checked before the first change, so the array is stored whole or not at all.
	// An empty array removes the key.
	for (const FString& Value : Values)
	{
		if (!IsWritableValue(Value))
		{
			UE_LOG(LogConfig, Warning, TEXT("Cannot store [%s] %s in %s: a value holds control characters."), OrEmpty(Section),
				OrEmpty(Key), *Filename);
			return;
		}
	}
	ModifySection(Section, Key, Filename, [&](FConfigSection& Target) { return Target.SetValues(Key, Values); });
}

bool FConfigCacheIni::RemoveKey(const TCHAR* Section, const TCHAR* Key, const FString& Filename)
{
	FConfigFile* File = Find(Filename);
	FConfigSection* FoundSection = File && Section ? File->FindSection(Section) : nullptr;
	// Does not go through ModifySection, which would create a missing section. If the key is in
	// the base layer, the next save writes a '!' line for it.
	if (!FoundSection || !Key || FoundSection->Remove(Key) == 0)
	{
		return false;
	}
	File->bDirty = true;
	return true;
}

bool FConfigCacheIni::EmptySection(const TCHAR* Section, const FString& Filename)
{
	FConfigFile* File = Find(Filename);
	FConfigSection* FoundSection = File && Section ? File->FindSection(Section) : nullptr;
	if (!FoundSection)
	{
		return false;
	}
	// The section itself stays, and an already empty one returns true without marking the file.
	// The base copy is untouched, so a save lists each base key as cleared.
	if (!FoundSection->IsEmpty())
	{
		FoundSection->Empty();
		File->bDirty = true;
	}
	return true;
}

void FConfigCacheIni::Flush(bool bRemoveFromCache, const FString& Filename)
{
	TArray<FString> Flushed;
	for (const auto& Pair : Files)
	{
		// Filename may be the full path or the short name; an empty one selects every file.
		if (!Filename.IsEmpty() && !(Pair.Key == Filename) && !(Pair.Value->Name == Filename))
		{
			continue;
		}
		if (Type == EConfigCacheType::DiskBacked)
		{
			Pair.Value->Write();
		}
		Flushed.Add(Pair.Key);
	}
	// Removal waits for a second pass, because taking entries out of Files would disturb the loop
	// above. Pointers that Find returned for these files end here.
	if (bRemoveFromCache)
	{
		for (const FString& Name : Flushed)
		{
			Files.Remove(Name);
		}
	}
}
