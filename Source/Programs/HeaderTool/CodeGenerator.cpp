#include "CodeGenerator.h"

#include "Tokenizer.h"

#include <cctype>

namespace HeaderTool
{
namespace
{
std::string Sanitize(const std::string& Text)
{
	std::string Result;
	for (char C : Text)
	{
		Result += std::isalnum(static_cast<unsigned char>(C)) ? C : '_';
	}
	return Result;
}

// A TEXT("...") literal of arbitrary text.
std::string Literal(const std::string& Text)
{
	std::string Result = "TEXT(\"";
	for (char C : Text)
	{
		if (C == '"' || C == '\\')
		{
			Result += '\\';
		}
		Result += C;
	}
	return Result + "\")";
}

std::string StripTypePrefix(const std::string& Name)
{
	if (Name.size() > 1 && (Name[0] == 'A' || Name[0] == 'U' || Name[0] == 'F' || Name[0] == 'I'))
	{
		return Name.substr(1);
	}
	return Name;
}

std::string JoinFlags(const std::vector<std::string>& Flags, const char* None)
{
	if (Flags.empty())
	{
		return None;
	}
	std::string Result;
	for (const std::string& Flag : Flags)
	{
		Result += (Result.empty() ? "" : " | ") + Flag;
	}
	return Result;
}

// Declared C++ text of a parameter, as it appears in the function's signature.
std::string ParamSignatureType(const FParamDecl& Param)
{
	return (Param.bConst ? "const " : "") + Param.Type.CppText + (Param.bReference ? "&" : "");
}

bool IsOutParam(const FParamDecl& Param)
{
	return Param.bReference && !Param.bConst;
}

class FGenerator
{
public:
	FGenerator(const FHeaderModel& InModel, const FGeneratorOptions& InOptions) : Model(InModel), Options(InOptions)
	{
		FileId = "FID_" + Sanitize(Options.Module) + "_" + Sanitize(Options.BaseName) + "_h";
		PackagePath = "/Script/" + Options.Package;
	}

	FGeneratedFiles Run()
	{
		CheckGeneratedInclude();
		FGeneratedFiles Files;
		Files.Header = GenerateHeader();
		Files.Source = GenerateSource();
		return Files;
	}

private:
	[[noreturn]] void Fail(int Line, const std::string& Message) const { throw FParseError{Line, Message}; }

	void CheckGeneratedInclude() const
	{
		if (Model.Classes.empty() && Model.Enums.empty() && Model.Delegates.empty())
		{
			return;
		}
		const std::string Wanted = Options.BaseName + ".generated.h";
		if (Model.Includes.empty() || Model.Includes.back().size() < Wanted.size() ||
			Model.Includes.back().compare(Model.Includes.back().size() - Wanted.size(), Wanted.size(), Wanted) != 0)
		{
			const int Line = !Model.Classes.empty() ? Model.Classes.front().Line : !Model.Enums.empty() ? Model.Enums.front().Line : 1;
			Fail(Line, "the last #include of a reflected header must be \"" + Wanted + "\"");
		}
	}

	void OpenCondition(std::string& Out, int Condition) const
	{
		if (Condition != 0 && !Model.Conditions[static_cast<size_t>(Condition)].empty())
		{
			Out += "#if " + Model.Conditions[static_cast<size_t>(Condition)] + "\n";
		}
	}

	void CloseCondition(std::string& Out, int Condition) const
	{
		if (Condition != 0 && !Model.Conditions[static_cast<size_t>(Condition)].empty())
		{
			Out += "#endif\n";
		}
	}

	std::string BodyMacroName(const FClassDecl& Decl) const
	{
		return FileId + "_" + std::to_string(Decl.GeneratedBodyLine) + "_GENERATED_BODY";
	}

	// ---- Functions: flags, validation, the declarations the generated body adds ----

	struct FFunctionInfo
	{
		std::vector<std::string> Flags;
		bool bNet = false;
		bool bValidate = false;
		bool bNativeBody = true;
		bool bCallsImplementation = false;
		bool bGeneratedCaller = false;
	};

	FFunctionInfo AnalyseFunction(const FClassDecl& Decl, const FFunctionDecl& Function) const
	{
		const FSpecifierList& S = Function.Specifiers;
		FFunctionInfo Info;
		const bool bServer = S.Has("Server");
		const bool bClient = S.Has("Client");
		const bool bMulticast = S.Has("NetMulticast");
		const int NetKinds = (bServer ? 1 : 0) + (bClient ? 1 : 0) + (bMulticast ? 1 : 0);
		const bool bImplementable = S.Has("BlueprintImplementableEvent");
		const bool bNativeEvent = S.Has("BlueprintNativeEvent");
		if (NetKinds > 1)
		{
			Fail(Function.Line, Function.Name + ": a function is Server, Client or NetMulticast, not several");
		}
		Info.bNet = NetKinds == 1;
		if (Info.bNet && !S.Has("Reliable") && !S.Has("Unreliable"))
		{
			Fail(Function.Line, "remote function " + Function.Name + " must be declared Reliable or Unreliable");
		}
		if (!Info.bNet && (S.Has("Reliable") || S.Has("Unreliable")))
		{
			Fail(Function.Line, Function.Name + ": Reliable and Unreliable apply only to Server, Client and NetMulticast functions");
		}
		if (S.Has("Reliable") && S.Has("Unreliable"))
		{
			Fail(Function.Line, Function.Name + " cannot be both Reliable and Unreliable");
		}
		if (S.Has("WithValidation") && !Info.bNet)
		{
			Fail(Function.Line, Function.Name + ": WithValidation applies only to remote functions");
		}
		if (bImplementable && bNativeEvent)
		{
			Fail(Function.Line, Function.Name + " cannot be both BlueprintImplementableEvent and BlueprintNativeEvent");
		}
		if (Info.bNet && (bImplementable || bNativeEvent))
		{
			Fail(Function.Line, "remote function " + Function.Name + " cannot also be a Blueprint event");
		}
		if (Info.bNet && Function.bHasReturn)
		{
			Fail(Function.Line, "remote function " + Function.Name + " cannot return a value");
		}
		if (Function.bStatic && (Info.bNet || bImplementable || bNativeEvent))
		{
			Fail(Function.Line, "static function " + Function.Name + " cannot be an event or a remote function");
		}
		if (Decl.Kind == FClassDecl::EKind::NativeInterface)
		{
			Fail(Function.Line, "UFUNCTIONs of interfaces are not supported; declare " + Function.Name + " as a plain virtual function");
		}
		for (const FParamDecl& Param : Function.Params)
		{
			if (Info.bNet && IsOutParam(Param))
			{
				Fail(Function.Line, "remote function " + Function.Name + " cannot have the output parameter " + Param.Name);
			}
		}
		Info.bValidate = S.Has("WithValidation");
		Info.bNativeBody = !bImplementable;
		Info.bCallsImplementation = Info.bNet || bNativeEvent;
		Info.bGeneratedCaller = Info.bNet || bImplementable || bNativeEvent;

		auto Add = [&](const char* Flag) { Info.Flags.push_back(Flag); };
		if (Info.bNativeBody)
		{
			Add("FUNC_Native");
		}
		if (Info.bGeneratedCaller)
		{
			Add("FUNC_Event");
		}
		if (bImplementable || bNativeEvent)
		{
			Add("FUNC_BlueprintEvent");
		}
		if (S.Has("BlueprintCallable") || S.Has("BlueprintPure"))
		{
			Add("FUNC_BlueprintCallable");
		}
		if (S.Has("BlueprintPure"))
		{
			Add("FUNC_BlueprintPure");
		}
		if (S.Has("BlueprintAuthorityOnly"))
		{
			Add("FUNC_BlueprintAuthorityOnly");
		}
		if (S.Has("BlueprintCosmetic"))
		{
			Add("FUNC_BlueprintCosmetic");
		}
		if (S.Has("Exec"))
		{
			Add("FUNC_Exec");
		}
		if (Function.bStatic)
		{
			Add("FUNC_Static");
		}
		if (Function.bConst)
		{
			Add("FUNC_Const");
		}
		if (Info.bNet)
		{
			Add("FUNC_Net");
			Add(bServer ? "FUNC_NetServer" : bClient ? "FUNC_NetClient" : "FUNC_NetMulticast");
			if (S.Has("Reliable"))
			{
				Add("FUNC_NetReliable");
			}
			if (Info.bValidate)
			{
				Add("FUNC_NetValidate");
			}
		}
		bool bHasOut = false;
		bool bHasDefaults = false;
		for (const FParamDecl& Param : Function.Params)
		{
			bHasOut |= IsOutParam(Param);
			bHasDefaults |= !Param.Default.empty();
		}
		if (bHasOut)
		{
			Add("FUNC_HasOutParms");
		}
		if (bHasDefaults)
		{
			Add("FUNC_HasDefaults");
		}
		Add(Function.Access == "public" ? "FUNC_Public" : Function.Access == "protected" ? "FUNC_Protected" : "FUNC_Private");
		return Info;
	}

	std::string SignatureParams(const std::vector<FParamDecl>& Params) const
	{
		std::string Result;
		for (const FParamDecl& Param : Params)
		{
			Result += (Result.empty() ? "" : ", ") + ParamSignatureType(Param) + " " + Param.Name;
		}
		return Result;
	}

	std::string ReturnType(const FFunctionDecl& Function) const { return Function.bHasReturn ? Function.Return.CppText : "void"; }

	// Declarations the author may leave out: _Implementation of events and RPCs and _Validate of validated RPCs.
	std::vector<std::pair<int, std::string>> ImplicitDeclarations(const FClassDecl& Decl) const
	{
		std::vector<std::pair<int, std::string>> Result;
		for (const FFunctionDecl& Function : Decl.Functions)
		{
			const FFunctionInfo Info = AnalyseFunction(Decl, Function);
			const std::string Const = Function.bConst ? " const" : "";
			if (Info.bCallsImplementation && !Decl.Identifiers.count(Function.Name + "_Implementation"))
			{
				Result.emplace_back(Function.Condition, "virtual " + ReturnType(Function) + " " + Function.Name + "_Implementation(" +
															SignatureParams(Function.Params) + ")" + Const + ";");
			}
			if (Info.bValidate && !Decl.Identifiers.count(Function.Name + "_Validate"))
			{
				Result.emplace_back(Function.Condition, "virtual bool " + Function.Name + "_Validate(" + SignatureParams(Function.Params) + ")" + Const + ";");
			}
		}
		return Result;
	}

	// ---- The generated header ----

	std::string GenerateHeader() const
	{
		std::string Out;
		Out += "// Generated by HeaderTool from " + Options.BaseName + ".h. Do not edit.\n";
		Out += "#pragma once\n\n#include \"CoreUObject/ObjectMacros.h\"\n\n";
		Out += "#undef CURRENT_FILE_ID\n#define CURRENT_FILE_ID " + FileId + "\n\n";

		for (const FEnumDecl& Enum : Model.Enums)
		{
			if (Enum.bEnumClass && !Enum.Underlying.empty())
			{
				Out += "enum class " + Enum.Name + " : " + Enum.Underlying + ";\n";
			}
			else if (!Enum.bNamespaced && !Enum.Underlying.empty())
			{
				Out += "enum " + Enum.Name + " : " + Enum.Underlying + ";\n";
			}
			const std::string EnumType = Enum.bNamespaced ? Enum.Name + "::Type" : Enum.Name;
			if (!Enum.bNamespaced && (Enum.bEnumClass || !Enum.Underlying.empty()))
			{
				Out += "template <>\nUEnum* StaticEnum<" + EnumType + ">();\n\n";
			}
		}
		for (const FClassDecl& Decl : Model.Classes)
		{
			if (Decl.Kind == FClassDecl::EKind::Struct)
			{
				// A NoExport mirror names a type declared elsewhere (possibly as an alias): no forward declaration.
				if (Decl.GeneratedBodyLine != 0)
				{
					Out += "struct " + Decl.Name + ";\n";
				}
				Out += "template <>\nUScriptStruct* StaticStruct<" + Decl.Name + ">();\n\n";
			}
			if (Decl.GeneratedBodyLine == 0)
			{
				continue;
			}
			Out += GenerateBodyMacro(Decl);
		}
		return Out;
	}

	std::string GenerateBodyMacro(const FClassDecl& Decl) const
	{
		std::string Out;
		const std::string Macro = BodyMacroName(Decl);
		std::vector<std::string> BodyLines;
		if (Decl.Kind == FClassDecl::EKind::Struct)
		{
			BodyLines.push_back("friend struct Z_Statics_" + Decl.Name + ";");
			BodyLines.push_back("public:");
			BodyLines.push_back("static UScriptStruct* StaticStruct();");
			if (!Decl.Super.empty())
			{
				BodyLines.push_back("using Super = " + Decl.Super + ";");
			}
		}
		else if (Decl.Kind == FClassDecl::EKind::NativeInterface)
		{
			BodyLines.push_back("public:");
			BodyLines.push_back("using UClassType = U" + Decl.Name.substr(1) + ";");
			BodyLines.push_back("using ThisClass = " + Decl.Name + ";");
		}
		else
		{
			if (Decl.Super.empty())
			{
				Fail(Decl.Line, Decl.Name + " must derive from an object class");
			}
			BodyLines.push_back("public:");
			BodyLines.push_back("DECLARE_OSTREL_CLASS(" + Decl.Name + ", " + Decl.Super + ")");
			if (Decl.GeneratedBodyKind == "GENERATED_UCLASS_BODY" || Decl.GeneratedBodyKind == "GENERATED_UINTERFACE_BODY")
			{
				BodyLines.push_back(Decl.Name + "(const FObjectInitializer& ObjectInitializer);");
			}
			int ConditionalIndex = 0;
			for (const auto& [Condition, Declaration] : ImplicitDeclarations(Decl))
			{
				if (Condition == 0 || Model.Conditions[static_cast<size_t>(Condition)].empty())
				{
					BodyLines.push_back(Declaration);
					continue;
				}
				const std::string Part = Macro + "_PART_" + std::to_string(ConditionalIndex++);
				Out += "#if " + Model.Conditions[static_cast<size_t>(Condition)] + "\n#define " + Part + " " + Declaration + "\n#else\n#define " +
					   Part + "\n#endif\n";
				BodyLines.push_back(Part);
			}
		}
		const bool bEndsPublic = Decl.Kind == FClassDecl::EKind::Struct || Decl.Kind == FClassDecl::EKind::NativeInterface ||
								 Decl.GeneratedBodyKind == "GENERATED_UCLASS_BODY" || Decl.GeneratedBodyKind == "GENERATED_UINTERFACE_BODY";
		BodyLines.push_back(bEndsPublic ? "public:" : "private:");
		Out += "#define " + Macro;
		for (const std::string& Line : BodyLines)
		{
			Out += " \\\n\t" + Line;
		}
		Out += "\n\n";
		return Out;
	}

	// ---- The generated source ----

	std::string GenerateSource() const
	{
		std::string Out;
		Out += "// Generated by HeaderTool from " + Options.BaseName + ".h. Do not edit.\n";
		Out += "#include \"" + Options.HeaderPath + "\"\n\n";
		Out += "#include \"CoreUObject/GeneratedCodeHelpers.h\"\n\n#include <cstddef>\n\n";
		Out += "// Reflected members may be private or sit in classes with virtual functions; offsets are still fixed.\n";
		Out += "#pragma GCC diagnostic ignored \"-Winvalid-offsetof\"\n\nusing namespace OstrelReflection;\n\n";
		for (const FEnumDecl& Enum : Model.Enums)
		{
			Out += GenerateEnum(Enum);
		}
		for (const FDelegateDecl& Delegate : Model.Delegates)
		{
			Out += GenerateDelegate(Delegate);
		}
		for (const FClassDecl& Decl : Model.Classes)
		{
			if (Decl.Kind == FClassDecl::EKind::Struct)
			{
				Out += GenerateStruct(Decl);
			}
			else if (Decl.Kind != FClassDecl::EKind::NativeInterface)
			{
				Out += GenerateClass(Decl);
			}
		}
		return Out;
	}

	std::string MetaPairs(const std::vector<FSpecifier>& Meta) const
	{
		std::string Result;
		for (const FSpecifier& Item : Meta)
		{
			Result += Literal(Item.Key) + ", " + Literal(Item.Value) + ", ";
		}
		return Result;
	}

	std::string GenerateEnum(const FEnumDecl& Enum) const
	{
		std::string Out;
		OpenCondition(Out, Enum.Condition);
		const std::string EnumType = Enum.bNamespaced ? Enum.Name + "::Type" : Enum.Name;
		const std::string Form = Enum.bEnumClass ? "EEnumCppForm::EnumClass" : Enum.bNamespaced ? "EEnumCppForm::Namespaced" : "EEnumCppForm::Regular";
		Out += "template <>\nUEnum* StaticEnum<" + EnumType + ">()\n{\n\tstatic UEnum* Enum = nullptr;\n\tif (!Enum)\n\t{\n";
		size_t Index = 0;
		for (const FEnumEntry& Entry : Enum.Entries)
		{
			Out += "\t\tstatic const TCHAR* const Meta" + std::to_string(Index++) + "[] = {" + MetaPairs(Entry.Meta) + "nullptr};\n";
		}
		Out += "\t\tstatic const FEnumEntryParams Entries[] = {\n";
		Index = 0;
		for (const FEnumEntry& Entry : Enum.Entries)
		{
			const std::string QualifiedName = Enum.bEnumClass || Enum.bNamespaced ? Enum.Name + "::" + Entry.Name : Entry.Name;
			Out += "\t\t\t{" + Literal(QualifiedName) + ", static_cast<int64>(" + Enum.Name + "::" + Entry.Name + "), Meta" +
				   std::to_string(Index++) + "},\n";
		}
		Out += "\t\t};\n";
		Out += "\t\tstatic const TCHAR* const EnumMeta[] = {" + MetaPairs(Enum.Specifiers.Meta) + "nullptr};\n";
		Out += "\t\tConstructEnum(FEnumParams{" + Literal(PackagePath) + ", " + Literal(Enum.Name) + ", " + Form + ", Entries, " +
			   std::to_string(Enum.Entries.size()) + ", " + (Enum.Specifiers.Has("Flags") ? "true" : "false") + ", EnumMeta}, &Enum);\n";
		Out += "\t}\n\treturn Enum;\n}\n\n";
		Out += "static const FCompiledInRegistration Z_Register_" + Enum.Name + "(ECompiledInKind::Enum, " + Literal(Enum.Name) + ", " +
			   Literal(PackagePath) + ", []() -> UObject* { return StaticEnum<" + EnumType + ">(); });\n";
		CloseCondition(Out, Enum.Condition);
		return Out + "\n";
	}

	std::vector<std::string> PropertyFlags(const FPropertyDecl& Property) const
	{
		const FSpecifierList& S = Property.Specifiers;
		std::vector<std::string> Flags;
		auto Add = [&](const char* Flag) { Flags.push_back(Flag); };
		auto Map = [&](const char* Specifier, std::initializer_list<const char*> Result) {
			if (S.Has(Specifier))
			{
				for (const char* Flag : Result)
				{
					Add(Flag);
				}
			}
		};
		Map("EditAnywhere", {"CPF_Edit"});
		Map("EditInstanceOnly", {"CPF_Edit", "CPF_DisableEditOnTemplate"});
		Map("EditDefaultsOnly", {"CPF_Edit", "CPF_DisableEditOnInstance"});
		Map("VisibleAnywhere", {"CPF_Edit", "CPF_EditConst"});
		Map("VisibleInstanceOnly", {"CPF_Edit", "CPF_EditConst", "CPF_DisableEditOnTemplate"});
		Map("VisibleDefaultsOnly", {"CPF_Edit", "CPF_EditConst", "CPF_DisableEditOnInstance"});
		Map("BlueprintReadWrite", {"CPF_BlueprintVisible"});
		Map("BlueprintReadOnly", {"CPF_BlueprintVisible", "CPF_BlueprintReadOnly"});
		Map("BlueprintAssignable", {"CPF_BlueprintAssignable"});
		Map("BlueprintCallable", {"CPF_BlueprintCallable"});
		Map("BlueprintAuthorityOnly", {"CPF_BlueprintAuthorityOnly"});
		Map("Config", {"CPF_Config"});
		Map("GlobalConfig", {"CPF_Config", "CPF_GlobalConfig"});
		Map("Transient", {"CPF_Transient"});
		Map("DuplicateTransient", {"CPF_DuplicateTransient"});
		Map("NonPIEDuplicateTransient", {"CPF_NonPIEDuplicateTransient"});
		Map("TextExportTransient", {"CPF_TextExportTransient"});
		Map("SaveGame", {"CPF_SaveGame"});
		Map("Replicated", {"CPF_Net"});
		Map("ReplicatedUsing", {"CPF_Net", "CPF_RepNotify"});
		Map("NotReplicated", {"CPF_RepSkip"});
		Map("Instanced", {"CPF_InstancedReference", "CPF_ExportObject"});
		Map("Export", {"CPF_ExportObject"});
		Map("NoClear", {"CPF_NoClear"});
		Map("EditFixedSize", {"CPF_EditFixedSize"});
		Map("AdvancedDisplay", {"CPF_AdvancedDisplay"});
		Map("SimpleDisplay", {"CPF_SimpleDisplay"});
		Map("Interp", {"CPF_Edit", "CPF_BlueprintVisible", "CPF_Interp"});
		Map("NonTransactional", {"CPF_NonTransactional"});
		Map("AssetRegistrySearchable", {"CPF_AssetRegistrySearchable"});
		Map("SkipSerialization", {"CPF_SkipSerialization"});
		Add(Property.Access == "public"		 ? "CPF_NativeAccessSpecifierPublic"
			: Property.Access == "protected" ? "CPF_NativeAccessSpecifierProtected"
											 : "CPF_NativeAccessSpecifierPrivate");
		return Flags;
	}

	static const char* MakerOf(FTypeNode::EKind Kind)
	{
		switch (Kind)
		{
		case FTypeNode::EKind::Object:
			return "MakeObject";
		case FTypeNode::EKind::WeakObject:
			return "MakeWeakObject";
		case FTypeNode::EKind::SoftObject:
			return "MakeSoftObject";
		case FTypeNode::EKind::SoftClass:
			return "MakeSoftClass";
		case FTypeNode::EKind::Class:
			return "MakeClass";
		case FTypeNode::EKind::Interface:
			return "MakeInterface";
		case FTypeNode::EKind::Array:
			return "MakeArray";
		case FTypeNode::EKind::Set:
			return "MakeSet";
		case FTypeNode::EKind::Map:
			return "MakeMap";
		case FTypeNode::EKind::Value:
			break;
		}
		return "MakeValue";
	}

	// The expression that builds the property tree of one declared type; TypeExpr names the C++ type.
	std::string PropertyExpr(const FTypeNode& Node, const std::string& TypeExpr, const std::string& Params) const
	{
		const std::string Maker = MakerOf(Node.Kind);
		switch (Node.Kind)
		{
		case FTypeNode::EKind::Value:
			return "MakeValue<" + TypeExpr + ">(" + Params + ")";
		case FTypeNode::EKind::Array:
		case FTypeNode::EKind::Set:
		{
			const std::string Inner = (Node.Kind == FTypeNode::EKind::Array ? "TArrayElementT<" : "TSetElementT<") + TypeExpr + ">";
			return Maker + "<" + TypeExpr + ">(" + Params + ", " +
				   PropertyExpr(Node.Children[0], Inner, "InnerParams(" + Params + ", " + Literal(Node.Children[0].CppText) + ")") + ")";
		}
		case FTypeNode::EKind::Map:
			return "MakeMap<" + TypeExpr + ">(" + Params + ", " +
				   PropertyExpr(Node.Children[0], "TMapKeyT<" + TypeExpr + ">", "InnerParams(" + Params + ", " + Literal(Node.Children[0].CppText) + ")") +
				   ", " +
				   PropertyExpr(Node.Children[1], "TMapValueT<" + TypeExpr + ">", "InnerParams(" + Params + ", " + Literal(Node.Children[1].CppText) + ")") +
				   ")";
		default:
			return Maker + "<" + TypeExpr + ">(" + Params + ", " + Literal(Node.ClassName) + ")";
		}
	}

	std::string MetaCalls(const std::string& Target, const FSpecifierList& Specifiers, const std::string& Indent) const
	{
		std::string Out;
		const std::string Category = Specifiers.Get("Category");
		if (!Category.empty())
		{
			Out += Indent + Target + "->SetMetaData(TEXT(\"Category\"), " + Literal(Category) + ");\n";
		}
		for (const FSpecifier& Item : Specifiers.Meta)
		{
			Out += Indent + Target + "->SetMetaData(" + Literal(Item.Key) + ", " + Literal(Item.Value) + ");\n";
		}
		return Out;
	}

	std::string GenerateProperty(const std::string& Owner, const FPropertyDecl& Property) const
	{
		std::string Out;
		OpenCondition(Out, Property.Condition);
		const std::string Flags = JoinFlags(PropertyFlags(Property), "CPF_None");
		const std::string ArrayDim = Property.ArrayDim.empty() ? "1" : "static_cast<int32>(" + Property.ArrayDim + ")";
		const std::string CppType = Property.bBitfield ? "bool" : Property.Type.CppText;
		const std::string Offset = Property.bBitfield ? "0" : "static_cast<int32>(offsetof(" + Owner + ", " + Property.Name + "))";
		Out += "\t\t{\n\t\t\tconst FPropertyParams Params(" + Literal(Property.Name) + ", " + Offset + ", " + Flags + ", " + ArrayDim + ", " +
			   Literal(CppType) + ");\n";
		std::string Expr;
		if (Property.bBitfield)
		{
			Expr = "MakeBitfieldBool(Params, &Get_" + Property.Name + ", &Set_" + Property.Name + ")";
		}
		else
		{
			std::string TypeExpr = "decltype(" + Owner + "::" + Property.Name + ")";
			if (!Property.ArrayDim.empty())
			{
				TypeExpr = "std::remove_all_extents_t<" + TypeExpr + ">";
			}
			Expr = PropertyExpr(Property.Type, TypeExpr, "Params");
		}
		Out += "\t\t\tFProperty* Property = " + Expr + ";\n";
		const std::string RepNotify = Property.Specifiers.Get("ReplicatedUsing");
		if (!RepNotify.empty())
		{
			Out += "\t\t\tProperty->RepNotifyFunc = FName(" + Literal(RepNotify) + ");\n";
		}
		Out += MetaCalls("Property", Property.Specifiers, "\t\t\t");
		Out += "\t\t\tAddProperty(Owner, Property);\n\t\t}\n";
		CloseCondition(Out, Property.Condition);
		return Out;
	}

	std::string BitfieldAccessors(const std::string& Owner, const FPropertyDecl& Property) const
	{
		std::string Out;
		OpenCondition(Out, Property.Condition);
		Out += "\tstatic bool Get_" + Property.Name + "(const void* Container) { return static_cast<const " + Owner + "*>(Container)->" +
			   Property.Name + " != 0; }\n";
		Out += "\tstatic void Set_" + Property.Name + "(void* Container, bool bValue) { static_cast<" + Owner + "*>(Container)->" +
			   Property.Name + " = bValue ? 1 : 0; }\n";
		CloseCondition(Out, Property.Condition);
		return Out;
	}

	std::string ParmsStruct(const std::string& Name, const std::vector<FParamDecl>& Params, const FTypeNode* Return) const
	{
		std::string Out = "\tstruct " + Name + "\n\t{\n";
		for (const FParamDecl& Param : Params)
		{
			Out += "\t\t" + Param.Type.CppText + " " + Param.Name + ";\n";
		}
		if (Return)
		{
			Out += "\t\t" + Return->CppText + " ReturnValue;\n";
		}
		return Out + "\t};\n";
	}

	std::string ParamProperties(const std::string& ParmsName, const std::vector<FParamDecl>& Params, const FTypeNode* Return,
		const std::string& Target) const
	{
		std::string Out;
		auto Emit = [&](const std::string& Name, const FTypeNode& Type, const std::string& Flags) {
			Out += "\t\t\t{\n\t\t\t\tconst FPropertyParams Params(" + Literal(Name) + ", static_cast<int32>(offsetof(" + ParmsName + ", " +
				   Name + ")), " + Flags + ", 1, " + Literal(Type.CppText) + ");\n";
			Out += "\t\t\t\tAddProperty(" + Target + ", " + PropertyExpr(Type, "decltype(" + ParmsName + "::" + Name + ")", "Params") + ");\n\t\t\t}\n";
		};
		for (const FParamDecl& Param : Params)
		{
			std::vector<std::string> Flags = {"CPF_Parm"};
			if (IsOutParam(Param))
			{
				Flags.push_back("CPF_OutParm");
			}
			if (Param.bReference)
			{
				Flags.push_back("CPF_ReferenceParm");
			}
			if (Param.bConst)
			{
				Flags.push_back("CPF_ConstParm");
			}
			Emit(Param.Name, Param.Type, JoinFlags(Flags, "CPF_None"));
		}
		if (Return)
		{
			Emit("ReturnValue", *Return, "CPF_Parm | CPF_OutParm | CPF_ReturnParm");
		}
		return Out;
	}

	std::string CallArguments(const std::vector<FParamDecl>& Params) const
	{
		std::string Result;
		for (const FParamDecl& Param : Params)
		{
			Result += (Result.empty() ? "" : ", ") + std::string("P.") + Param.Name;
		}
		return Result;
	}

	std::string GenerateThunks(const FClassDecl& Decl, const FFunctionDecl& Function, const FFunctionInfo& Info) const
	{
		std::string Out;
		const std::string Parms = "Parms_" + Function.Name;
		Out += ParmsStruct(Parms, Function.Params, Function.bHasReturn ? &Function.Return : nullptr);
		const std::string Target = Function.bStatic ? Decl.Name + "::" : "static_cast<" + Decl.Name + "*>(Object)->";
		const std::string Callee = Function.Name + (Info.bCallsImplementation ? "_Implementation" : "");
		if (Info.bNativeBody)
		{
			Out += "\tstatic void Exec_" + Function.Name + "(UObject* Object, void* Parms)\n\t{\n";
			Out += "\t\t[[maybe_unused]] " + Parms + "& P = *static_cast<" + Parms + "*>(Parms);\n";
			Out += std::string("\t\t") + (Function.bStatic ? "(void)Object;\n\t\t" : "") + (Function.bHasReturn ? "P.ReturnValue = " : "") +
				   Target + Callee + "(" + CallArguments(Function.Params) + ");\n\t}\n";
		}
		if (Info.bValidate)
		{
			Out += "\tstatic bool Validate_" + Function.Name + "(UObject* Object, void* Parms)\n\t{\n";
			Out += "\t\t[[maybe_unused]] " + Parms + "& P = *static_cast<" + Parms + "*>(Parms);\n";
			Out += "\t\treturn " + Target + Function.Name + "_Validate(" + CallArguments(Function.Params) + ");\n\t}\n";
		}
		return Out;
	}

	std::string GenerateFunctionRegistration(const FClassDecl& Decl, const FFunctionDecl& Function, const FFunctionInfo& Info) const
	{
		std::string Out;
		const std::string Parms = "Parms_" + Function.Name;
		Out += "\t\t{\n\t\t\tFFunctionParams Function;\n";
		Out += "\t\t\tFunction.Name = " + Literal(Function.Name) + ";\n";
		Out += "\t\t\tFunction.Flags = " + JoinFlags(Info.Flags, "FUNC_None") + ";\n";
		Out += "\t\t\tFunction.ParmsSize = sizeof(" + Parms + ");\n";
		Out += "\t\t\tFunction.ParmsAlignment = alignof(" + Parms + ");\n";
		Out += "\t\t\tFunction.InitParms = &InitParms<" + Parms + ">;\n";
		Out += "\t\t\tFunction.DestroyParms = &DestroyParms<" + Parms + ">;\n";
		if (Info.bNativeBody)
		{
			Out += "\t\t\tFunction.Native = &Exec_" + Function.Name + ";\n";
		}
		if (Info.bValidate)
		{
			Out += "\t\t\tFunction.Validate = &Validate_" + Function.Name + ";\n";
		}
		Out += "\t\t\tUFunction* Func = AddFunction(Owner, Function);\n";
		Out += MetaCalls("Func", Function.Specifiers, "\t\t\t");
		Out += ParamProperties(Parms, Function.Params, Function.bHasReturn ? &Function.Return : nullptr, "Func");
		Out += "\t\t\tFinishFunction(Func);\n\t\t}\n";
		(void)Decl;
		return Out;
	}

	// The bodies of events and remote functions: pack the arguments and hand them to ProcessEvent, which runs the
	// native _Implementation locally or lets the object route a remote call.
	std::string GenerateCaller(const FClassDecl& Decl, const FFunctionDecl& Function) const
	{
		std::string Out;
		const std::string Parms = "Z_Statics_" + Decl.Name + "::Parms_" + Function.Name;
		Out += ReturnType(Function) + " " + Decl.Name + "::" + Function.Name + "(" + SignatureParams(Function.Params) + ")" +
			   (Function.bConst ? " const" : "") + "\n{\n";
		Out += "\t" + Parms + " Parms{};\n";
		for (const FParamDecl& Param : Function.Params)
		{
			Out += "\tParms." + Param.Name + " = " + Param.Name + ";\n";
		}
		Out += "\tstatic const FName FunctionName(" + Literal(Function.Name) + ");\n";
		const std::string Self = Function.bConst ? "const_cast<" + Decl.Name + "*>(this)->" : "";
		Out += "\t" + Self + "ProcessEvent(" + Self + "FindFunctionChecked(FunctionName), &Parms);\n";
		for (const FParamDecl& Param : Function.Params)
		{
			if (IsOutParam(Param))
			{
				Out += "\t" + Param.Name + " = Parms." + Param.Name + ";\n";
			}
		}
		if (Function.bHasReturn)
		{
			Out += "\treturn Parms.ReturnValue;\n";
		}
		return Out + "}\n";
	}

	std::vector<std::string> ClassFlags(const FClassDecl& Decl) const
	{
		const FSpecifierList& S = Decl.Specifiers;
		std::vector<std::string> Flags = {"CLASS_Native"};
		auto Map = [&](const char* Specifier, const char* Flag) {
			if (S.Has(Specifier))
			{
				Flags.push_back(Flag);
			}
		};
		Map("Abstract", "CLASS_Abstract");
		Map("Config", "CLASS_Config");
		Map("DefaultConfig", "CLASS_DefaultConfig");
		Map("GlobalUserConfig", "CLASS_GlobalUserConfig");
		Map("ProjectUserConfig", "CLASS_ProjectUserConfig");
		Map("PerObjectConfig", "CLASS_PerObjectConfig");
		Map("Transient", "CLASS_Transient");
		Map("NonTransient", "CLASS_NonTransient");
		Map("Deprecated", "CLASS_Deprecated");
		Map("EditInlineNew", "CLASS_EditInlineNew");
		Map("DefaultToInstanced", "CLASS_DefaultToInstanced");
		Map("Const", "CLASS_Const");
		Map("MinimalAPI", "CLASS_MinimalAPI");
		Map("NotPlaceable", "CLASS_NotPlaceable");
		if (Decl.Kind == FClassDecl::EKind::Interface)
		{
			Flags.push_back("CLASS_Interface");
			Flags.push_back("CLASS_Abstract");
		}
		return Flags;
	}

	std::vector<std::string> InterfaceBases(const FClassDecl& Decl) const
	{
		std::vector<std::string> Result;
		for (size_t Index = 1; Index < Decl.Bases.size(); ++Index)
		{
			const std::string& Base = Decl.Bases[Index];
			if (Base.size() > 1 && Base[0] == 'I' && std::isupper(static_cast<unsigned char>(Base[1])) && Base.find('<') == std::string::npos)
			{
				Result.push_back(Base);
			}
		}
		return Result;
	}

	std::string GenerateClass(const FClassDecl& Decl) const
	{
		std::string Out;
		OpenCondition(Out, Decl.Condition);
		std::vector<FFunctionInfo> Infos;
		for (const FFunctionDecl& Function : Decl.Functions)
		{
			Infos.push_back(AnalyseFunction(Decl, Function));
		}
		for (const FPropertyDecl& Property : Decl.Properties)
		{
			if (Property.Specifiers.Has("ReplicatedUsing") && Property.Specifiers.Get("ReplicatedUsing").empty())
			{
				Fail(Property.Line, "ReplicatedUsing needs the name of the notification function");
			}
		}

		Out += "struct Z_Statics_" + Decl.Name + "\n{\n";
		for (const FPropertyDecl& Property : Decl.Properties)
		{
			if (Property.bBitfield)
			{
				Out += BitfieldAccessors(Decl.Name, Property);
			}
		}
		for (size_t Index = 0; Index < Decl.Functions.size(); ++Index)
		{
			OpenCondition(Out, Decl.Functions[Index].Condition);
			Out += GenerateThunks(Decl, Decl.Functions[Index], Infos[Index]);
			CloseCondition(Out, Decl.Functions[Index].Condition);
		}
		for (const std::string& Interface : InterfaceBases(Decl))
		{
			Out += "\tstatic void* Cast_" + Interface + "(UObject* Object) { return static_cast<" + Interface + "*>(static_cast<" + Decl.Name +
				   "*>(Object)); }\n";
		}
		Out += "\tstatic void BuildFields(UClass* Owner)\n\t{\n";
		for (const FPropertyDecl& Property : Decl.Properties)
		{
			Out += GenerateProperty(Decl.Name, Property);
		}
		for (size_t Index = 0; Index < Decl.Functions.size(); ++Index)
		{
			OpenCondition(Out, Decl.Functions[Index].Condition);
			Out += GenerateFunctionRegistration(Decl, Decl.Functions[Index], Infos[Index]);
			CloseCondition(Out, Decl.Functions[Index].Condition);
		}
		for (const std::string& Interface : InterfaceBases(Decl))
		{
			Out += "\t\tAddInterface(Owner, " + Literal("U" + Interface.substr(1)) + ", &Cast_" + Interface + ");\n";
		}
		Out += MetaCalls("Owner", Decl.Specifiers, "\t\t");
		Out += "\t}\n};\n\n";

		Out += "UClass* " + Decl.Name + "::StaticClass()\n{\n\tstatic UClass* Class = nullptr;\n\tif (!Class)\n\t{\n";
		Out += "\t\tFClassParams Params;\n";
		Out += "\t\tParams.Package = " + Literal(PackagePath) + ";\n";
		Out += "\t\tParams.CppName = " + Literal(Decl.Name) + ";\n";
		Out += "\t\tParams.SuperClass = &" + Decl.Super + "::StaticClass;\n";
		Out += "\t\tParams.Size = sizeof(" + Decl.Name + ");\n";
		Out += "\t\tParams.Alignment = alignof(" + Decl.Name + ");\n";
		Out += "\t\tParams.Flags = " + JoinFlags(ClassFlags(Decl), "CLASS_None") + ";\n";
		const std::string Config = Decl.Specifiers.Get("Config");
		if (!Config.empty())
		{
			Out += "\t\tParams.ConfigName = " + Literal(Config) + ";\n";
		}
		const std::string Within = Decl.Specifiers.Get("Within");
		if (!Within.empty())
		{
			Out += "\t\tParams.WithinClassName = " + Literal(Within) + ";\n";
		}
		Out += "\t\tParams.Constructor = &" + Decl.Name + "::__OstrelConstruct;\n";
		Out += "\t\tParams.AddReferencedObjects = &" + Decl.Name + "::AddReferencedObjects;\n";
		Out += "\t\tParams.BuildFields = &Z_Statics_" + Decl.Name + "::BuildFields;\n";
		Out += "\t\tConstructNativeClass(Params, &Class);\n\t}\n\treturn Class;\n}\n\n";
		Out += "static const FCompiledInRegistration Z_Register_" + Decl.Name + "(ECompiledInKind::Class, " + Literal(Decl.Name) + ", " +
			   Literal(PackagePath) + ", []() -> UObject* { return " + Decl.Name + "::StaticClass(); });\n\n";

		for (size_t Index = 0; Index < Decl.Functions.size(); ++Index)
		{
			if (Infos[Index].bGeneratedCaller)
			{
				OpenCondition(Out, Decl.Functions[Index].Condition);
				Out += GenerateCaller(Decl, Decl.Functions[Index]);
				CloseCondition(Out, Decl.Functions[Index].Condition);
				Out += "\n";
			}
		}
		CloseCondition(Out, Decl.Condition);
		return Out + "\n";
	}

	std::string GenerateStruct(const FClassDecl& Decl) const
	{
		std::string Out;
		OpenCondition(Out, Decl.Condition);
		const bool bNoExport = Decl.GeneratedBodyLine == 0;
		Out += "struct Z_Statics_" + Decl.Name + "\n{\n";
		for (const FPropertyDecl& Property : Decl.Properties)
		{
			if (Property.bBitfield)
			{
				Out += BitfieldAccessors(Decl.Name, Property);
			}
		}
		Out += "\tstatic void BuildFields(UScriptStruct* Owner)\n\t{\n";
		for (const FPropertyDecl& Property : Decl.Properties)
		{
			Out += GenerateProperty(Decl.Name, Property);
		}
		Out += MetaCalls("Owner", Decl.Specifiers, "\t\t");
		Out += "\t}\n";
		Out += "\tstatic UScriptStruct* Construct()\n\t{\n\t\tstatic UScriptStruct* Struct = nullptr;\n\t\tif (!Struct)\n\t\t{\n";
		Out += "\t\t\tFStructParams Params;\n";
		Out += "\t\t\tParams.Package = " + Literal(PackagePath) + ";\n";
		Out += "\t\t\tParams.CppName = " + Literal(Decl.Name) + ";\n";
		if (!Decl.Super.empty())
		{
			Out += "\t\t\tParams.SuperCppName = " + Literal(Decl.Super) + ";\n";
		}
		Out += "\t\t\tParams.Ops = MakeStructOps<" + Decl.Name + ">();\n";
		Out += "\t\t\tParams.BuildFields = &BuildFields;\n";
		Out += "\t\t\tConstructScriptStruct(Params, &Struct);\n\t\t}\n\t\treturn Struct;\n\t}\n};\n\n";
		if (!bNoExport)
		{
			Out += "UScriptStruct* " + Decl.Name + "::StaticStruct()\n{\n\treturn Z_Statics_" + Decl.Name + "::Construct();\n}\n\n";
		}
		Out += "template <>\nUScriptStruct* StaticStruct<" + Decl.Name + ">()\n{\n\treturn Z_Statics_" + Decl.Name + "::Construct();\n}\n\n";
		Out += "static const FCompiledInRegistration Z_Register_" + Decl.Name + "(ECompiledInKind::Struct, " + Literal(Decl.Name) + ", " +
			   Literal(PackagePath) + ", []() -> UObject* { return StaticStruct<" + Decl.Name + ">(); });\n";
		CloseCondition(Out, Decl.Condition);
		return Out + "\n";
	}

	std::string GenerateDelegate(const FDelegateDecl& Delegate) const
	{
		std::string Out;
		OpenCondition(Out, Delegate.Condition);
		const std::string Statics = "Z_DelegateStatics_" + (Delegate.OwnerClass.empty() ? "" : Delegate.OwnerClass + "_") + Delegate.Name;
		const std::string SignatureName = StripTypePrefix(Delegate.Name) + "__DelegateSignature";
		Out += "struct " + Statics + "\n{\n";
		Out += ParmsStruct("Parms", Delegate.Params, Delegate.bHasReturn ? &Delegate.Return : nullptr);
		Out += "\tstatic UObject* Construct()\n\t{\n\t\tstatic UFunction* Signature = nullptr;\n\t\tif (!Signature)\n\t\t{\n";
		Out += "\t\t\tFFunctionParams Function;\n";
		Out += "\t\t\tFunction.Name = " + Literal(SignatureName) + ";\n";
		Out += std::string("\t\t\tFunction.Flags = FUNC_Public | FUNC_Delegate") + (Delegate.bMulticast ? " | FUNC_MulticastDelegate" : "") + ";\n";
		Out += "\t\t\tFunction.ParmsSize = sizeof(Parms);\n\t\t\tFunction.ParmsAlignment = alignof(Parms);\n";
		Out += "\t\t\tFunction.InitParms = &InitParms<Parms>;\n\t\t\tFunction.DestroyParms = &DestroyParms<Parms>;\n";
		Out += "\t\t\tUFunction* Func = ConstructDelegateSignature(" + Literal(PackagePath) + ", Function, &Signature);\n";
		Out += ParamProperties("Parms", Delegate.Params, Delegate.bHasReturn ? &Delegate.Return : nullptr, "Func");
		Out += "\t\t\tFinishFunction(Func);\n\t\t}\n\t\treturn Signature;\n\t}\n};\n\n";
		Out += "static const FCompiledInRegistration Z_Register_" + Statics + "(ECompiledInKind::Delegate, " + Literal(Delegate.Name) + ", " +
			   Literal(PackagePath) + ", &" + Statics + "::Construct);\n";
		CloseCondition(Out, Delegate.Condition);
		return Out + "\n";
	}

	const FHeaderModel& Model;
	const FGeneratorOptions& Options;
	std::string FileId;
	std::string PackagePath;
};
} // namespace

FGeneratedFiles GenerateCode(const FHeaderModel& Model, const FGeneratorOptions& Options)
{
	return FGenerator(Model, Options).Run();
}
} // namespace HeaderTool
