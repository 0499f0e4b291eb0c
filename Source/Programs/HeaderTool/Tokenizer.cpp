/*
 * Turns header text into a flat token list in one forward pass. Run steps over whitespace and
 * comments, gives a '#' at the start of a line to ReadDirective and other text to ReadToken, with
 * all of them sharing one cursor and line counter. Directives keep a stack of open #if groups; a
 * change to it recomputes the combined condition, whose index Push stamps on the tokens that
 * follow. Malformed text throws FParseError, so a caller gets a whole stream or none.
 */
#include "Tokenizer.h"

#include <cctype>

namespace HeaderTool
{
namespace
{
// The cast is needed because std::isalpha is undefined for negative values, which a plain char may
// hold for bytes above 127.
bool IsIdentStart(char C)
{
	return std::isalpha(static_cast<unsigned char>(C)) || C == '_';
}

bool IsIdentChar(char C)
{
	return std::isalnum(static_cast<unsigned char>(C)) || C == '_';
}

std::string Trim(const std::string& Text)
{
	const size_t First = Text.find_first_not_of(" \t\r\n");
	if (First == std::string::npos)
	{
		return std::string();
	}
	const size_t Last = Text.find_last_not_of(" \t\r\n");
	return Text.substr(First, Last - First + 1);
}

// One open #if group: the conditions of its earlier branches and of the branch being read.
struct FConditionFrame
{
	// Filled by #elif and #else with the conditions they leave behind; these must be false for the
	// current branch to apply.
	std::vector<std::string> EarlierBranches;
	// Empty in an #else branch, which its negated earlier branches describe alone.
	std::string Current;
	// When set, UpdateCondition leaves the whole group out of the combined condition.
	bool bIncludeGuard = false;
};

// Good for one pass: Run moves the stream out at the end. Source is held by reference, so the text
// must outlive the object.
class FTokenizer
{
public:
	explicit FTokenizer(const std::string& InSource) : Source(InSource) {}

	FTokenStream Run()
	{
		while (Pos < Source.size())
		{
			const char C = Source[Pos];
			if (C == '\n')
			{
				++Line;
				++Pos;
				bAtLineStart = true;
				continue;
			}
			if (C == ' ' || C == '\t' || C == '\r' || C == '\f' || C == '\v')
			{
				++Pos;
				continue;
			}
			// Consumes only the backslash; the line break after it goes round the loop again, so
			// Line still counts it.
			if (C == '\\' && Pos + 1 < Source.size() && (Source[Pos + 1] == '\n' || Source[Pos + 1] == '\r'))
			{
				++Pos;
				continue;
			}
			if (C == '/' && Peek(1) == '/')
			{
				SkipLineComment();
				continue;
			}
			if (C == '/' && Peek(1) == '*')
			{
				SkipBlockComment();
				continue;
			}
			// Whitespace and comments leave bAtLineStart set, so an indented '#' still opens a
			// directive. After a token on the same line, '#' is an ordinary symbol.
			if (C == '#' && bAtLineStart)
			{
				ReadDirective();
				continue;
			}
			bAtLineStart = false;
			ReadToken();
		}
		// Reported at the last line read, as a frame does not record where its #if stood.
		if (!Frames.empty())
		{
			throw FParseError{Line, "unterminated #if block"};
		}
		FToken End;
		End.Kind = ETokenKind::EndOfFile;
		End.Line = Line;
		Stream.Tokens.push_back(End);
		// Stream is a member, so a plain return would copy it.
		return std::move(Stream);
	}

private:
	// Yields '\0' past the end, so lookahead of two or three characters needs no bounds check of
	// its own.
	char Peek(size_t Offset) const { return Pos + Offset < Source.size() ? Source[Pos + Offset] : '\0'; }

	void SkipLineComment()
	{
		while (Pos < Source.size() && Source[Pos] != '\n')
		{
			++Pos;
		}
	}

	void SkipBlockComment()
	{
		const int StartLine = Line;
		Pos += 2;
		while (Pos + 1 < Source.size() && !(Source[Pos] == '*' && Source[Pos + 1] == '/'))
		{
			if (Source[Pos] == '\n')
			{
				++Line;
			}
			++Pos;
		}
		if (Pos + 1 >= Source.size())
		{
			throw FParseError{StartLine, "unterminated comment"};
		}
		Pos += 2;
	}

	// A whole logical directive line, continuations joined and comments removed.
	std::string ReadDirectiveText()
	{
		std::string Text;
		// Stops before the line break, which is left for Run to count.
		while (Pos < Source.size() && Source[Pos] != '\n')
		{
			// Skips the backslash and line break (2 characters, or 3 with a carriage return). Run
			// does not see this break, so Line is advanced here, and the space keeps words on both
			// sides apart.
			if (Source[Pos] == '\\' && (Peek(1) == '\n' || (Peek(1) == '\r' && Peek(2) == '\n')))
			{
				Pos += Peek(1) == '\r' ? 3 : 2;
				++Line;
				Text += ' ';
				continue;
			}
			if (Source[Pos] == '/' && Peek(1) == '/')
			{
				SkipLineComment();
				break;
			}
			if (Source[Pos] == '/' && Peek(1) == '*')
			{
				SkipBlockComment();
				Text += ' ';
				continue;
			}
			Text += Source[Pos++];
		}
		return Text;
	}

	void ReadDirective()
	{
		// Continuations and block comments can advance Line while the text is read, so errors use
		// the line of the '#'.
		const int DirectiveLine = Line;
		++Pos;
		const std::string Text = Trim(ReadDirectiveText());
		size_t NameEnd = 0;
		while (NameEnd < Text.size() && IsIdentChar(Text[NameEnd]))
		{
			++NameEnd;
		}
		const std::string Name = Text.substr(0, NameEnd);
		const std::string Rest = Trim(Text.substr(NameEnd));

		if (Name == "if" || Name == "ifdef" || Name == "ifndef")
		{
			FConditionFrame Frame;
			// The three forms become one kind of expression that can be joined with &&: "#ifdef
			// FOO" gives "defined(FOO)" and "#ifndef FOO" gives "!defined(FOO)".
			Frame.Current = Name == "if" ? Rest : (Name == "ifdef" ? "defined(" + Rest + ")" : "!defined(" + Rest + ")");
			// An outermost #ifndef ahead of the first token may be an include guard. It is only a
			// candidate until a #define of the same name follows.
			if (Name == "ifndef" && Frames.empty() && Stream.Tokens.empty() && !bSawGuard)
			{
				PendingGuard = Rest;
			}
			// "#if !CPP" holds declarations written only for HeaderTool (mirrors of types declared elsewhere):
			// what is generated from them must not be conditional.
			Frame.bIncludeGuard = Name == "if" && Rest == "!CPP";
			Frames.push_back(Frame);
			UpdateCondition();
		}
		else if (Name == "elif" || Name == "else")
		{
			if (Frames.empty())
			{
				throw FParseError{DirectiveLine, "#" + Name + " without #if"};
			}
			FConditionFrame& Frame = Frames.back();
			Frame.EarlierBranches.push_back(Frame.Current);
			Frame.Current = Name == "elif" ? Rest : std::string();
			UpdateCondition();
		}
		else if (Name == "endif")
		{
			if (Frames.empty())
			{
				throw FParseError{DirectiveLine, "#endif without #if"};
			}
			Frames.pop_back();
			UpdateCondition();
		}
		else if (Name == "define")
		{
			// Confirms the candidate while its #ifndef is the only open group and no token has
			// been read. The condition is then recomputed, so the header's contents count as
			// unconditional.
			if (!PendingGuard.empty() && Frames.size() == 1 && Stream.Tokens.empty())
			{
				size_t MacroEnd = 0;
				while (MacroEnd < Rest.size() && IsIdentChar(Rest[MacroEnd]))
				{
					++MacroEnd;
				}
				if (Rest.substr(0, MacroEnd) == PendingGuard)
				{
					Frames.back().bIncludeGuard = true;
					bSawGuard = true;
					UpdateCondition();
				}
			}
			// Whichever #define comes first decides: after one with another name, the #ifndef
			// stays a real condition.
			PendingGuard.clear();
		}
		else if (Name == "include")
		{
			std::string Target = Rest;
			if (Target.size() >= 2 && (Target.front() == '"' || Target.front() == '<'))
			{
				Target = Target.substr(1, Target.size() - 2);
			}
			Stream.Includes.push_back(Target);
		}
		bAtLineStart = true;
	}

	// Joins the open groups from outermost to innermost. Inside "#if A", "#elif B" gives "!(A) &&
	// (B)", and a following "#else" gives "!(A) && !(B)".
	void UpdateCondition()
	{
		std::string Combined;
		for (const FConditionFrame& Frame : Frames)
		{
			if (Frame.bIncludeGuard)
			{
				continue;
			}
			for (const std::string& Earlier : Frame.EarlierBranches)
			{
				Combined += (Combined.empty() ? "" : " && ") + std::string("!(") + Earlier + ")";
			}
			if (!Frame.Current.empty())
			{
				Combined += (Combined.empty() ? "" : " && ") + std::string("(") + Frame.Current + ")";
			}
		}
		// Reuses the index of an equal condition, so blocks with the same condition share one
		// entry. Conditions starts with an empty string, so leaving the last group brings the
		// index back to 0.
		for (size_t Index = 0; Index < Stream.Conditions.size(); ++Index)
		{
			if (Stream.Conditions[Index] == Combined)
			{
				CurrentCondition = static_cast<int>(Index);
				return;
			}
		}
		Stream.Conditions.push_back(Combined);
		CurrentCondition = static_cast<int>(Stream.Conditions.size() - 1);
	}

	void Push(ETokenKind Kind, std::string Text, int TokenLine)
	{
		FToken Token;
		Token.Kind = Kind;
		Token.Text = std::move(Text);
		Token.Line = TokenLine;
		Token.Condition = CurrentCondition;
		Stream.Tokens.push_back(std::move(Token));
	}

	void ReadQuoted(char Quote, const std::string& Prefix)
	{
		const int StartLine = Line;
		std::string Text = Prefix;
		Text += Source[Pos++];
		while (Pos < Source.size() && Source[Pos] != Quote)
		{
			if (Source[Pos] == '\n')
			{
				throw FParseError{StartLine, "unterminated literal"};
			}
			// Copies the backslash together with the character after it, so an escaped quote does
			// not end the literal.
			if (Source[Pos] == '\\' && Pos + 1 < Source.size())
			{
				Text += Source[Pos++];
			}
			Text += Source[Pos++];
		}
		if (Pos >= Source.size())
		{
			throw FParseError{StartLine, "unterminated literal"};
		}
		Text += Source[Pos++];
		Push(Quote == '"' ? ETokenKind::String : ETokenKind::Char, Text, StartLine);
	}

	// Pos is on the opening quote. For R"x(a)x" the delimiter becomes )x", so quotes, backslashes
	// and line breaks before it are plain content.
	void ReadRawString(const std::string& Prefix)
	{
		const int StartLine = Line;
		const size_t Open = Source.find('(', Pos);
		if (Open == std::string::npos)
		{
			throw FParseError{StartLine, "malformed raw string"};
		}
		const std::string Delimiter = ")" + Source.substr(Pos + 1, Open - Pos - 1) + "\"";
		const size_t Close = Source.find(Delimiter, Open);
		if (Close == std::string::npos)
		{
			throw FParseError{StartLine, "unterminated raw string"};
		}
		const std::string Text = Prefix + Source.substr(Pos, Close + Delimiter.size() - Pos);
		for (char C : Text)
		{
			Line += C == '\n' ? 1 : 0;
		}
		Pos = Close + Delimiter.size();
		Push(ETokenKind::String, Text, StartLine);
	}

	void ReadToken()
	{
		const char C = Source[Pos];
		if (IsIdentStart(C))
		{
			const size_t Start = Pos;
			while (Pos < Source.size() && IsIdentChar(Source[Pos]))
			{
				++Pos;
			}
			const std::string Word = Source.substr(Start, Pos - Start);
			const bool bLiteralPrefix = Word == "u8" || Word == "u" || Word == "U" || Word == "L" || Word == "R" || Word == "u8R" ||
										Word == "uR" || Word == "UR" || Word == "LR";
			// The prefix counts only when a quote follows directly; otherwise a name such as L or
			// R is an ordinary identifier.
			if (bLiteralPrefix && Pos < Source.size() && (Source[Pos] == '"' || Source[Pos] == '\''))
			{
				if (Word.back() == 'R' && Source[Pos] == '"')
				{
					ReadRawString(Word);
				}
				else
				{
					ReadQuoted(Source[Pos], Word);
				}
				return;
			}
			Push(ETokenKind::Identifier, Word, Line);
			return;
		}
		if (std::isdigit(static_cast<unsigned char>(C)) || (C == '.' && std::isdigit(static_cast<unsigned char>(Peek(1)))))
		{
			const size_t Start = Pos;
			while (Pos < Source.size())
			{
				const char N = Source[Pos];
				// Takes letters, dots and digit separators along, so 0x1F, 1.5f and 1'000 are
				// single tokens. A sign belongs to the number only after an exponent letter, as in
				// 1e-5.
				if (IsIdentChar(N) || N == '.' || N == '\'')
				{
					++Pos;
				}
				else if ((N == '+' || N == '-') && (Source[Pos - 1] == 'e' || Source[Pos - 1] == 'E' || Source[Pos - 1] == 'p' ||
													   Source[Pos - 1] == 'P'))
				{
					++Pos;
				}
				else
				{
					break;
				}
			}
			Push(ETokenKind::Number, Source.substr(Start, Pos - Start), Line);
			return;
		}
		if (C == '"' || C == '\'')
		{
			ReadQuoted(C, std::string());
			return;
		}
		if (C == ':' && Peek(1) == ':')
		{
			Push(ETokenKind::Symbol, "::", Line);
			Pos += 2;
			return;
		}
		if (C == '-' && Peek(1) == '>')
		{
			Push(ETokenKind::Symbol, "->", Line);
			Pos += 2;
			return;
		}
		if (C == '.' && Peek(1) == '.' && Peek(2) == '.')
		{
			Push(ETokenKind::Symbol, "...", Line);
			Pos += 3;
			return;
		}
		// Other symbols are single characters, so ">>" arrives as two ">" tokens and nested
		// template arguments can be closed one at a time.
		Push(ETokenKind::Symbol, std::string(1, C), Line);
		++Pos;
	}

	const std::string& Source;
	size_t Pos = 0;
	int Line = 1;
	bool bAtLineStart = true;
	std::vector<FConditionFrame> Frames;
	std::string PendingGuard;
	bool bSawGuard = false;
	int CurrentCondition = 0;
	FTokenStream Stream;
};
} // namespace

FTokenStream Tokenize(const std::string& Source)
{
	return FTokenizer(Source).Run();
}
} // namespace HeaderTool
