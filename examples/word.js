// Word driven directly, as a page's script drives it: opens an RTF document, replaces a word
// in it, saves the result under a new name and quits Word.
//   quillaret-script examples/word.js SOURCE.rtf TARGET.rtf [FIND [REPLACE]]
var args = WScript.Arguments;
if (args.length < 2) {
    WScript.Echo("usage: word.js SOURCE.rtf TARGET.rtf [FIND [REPLACE]]");
    WScript.Quit(2);
}
var source = args.Item(0), target = args.Item(1);
var find = args.length > 2 ? args.Item(2) : "안녕하세요";
var replace = args.length > 3 ? args.Item(3) : "반갑습니다";

var wdFindContinue = 1, wdReplaceOne = 1, wdFormatRTF = 6;

var word = new ActiveXObject("Word.Application");
word.Visible = false;
var doc = word.Documents.Open(source);
WScript.Echo("opened " + source + " (" + word.Documents.Count + " document)");

var selection = word.Selection;
selection.SetRange(0, 0);
// Execute(FindText, MatchCase, MatchWholeWord, MatchWildcards, MatchSoundsLike,
//         MatchAllWordForms, Forward, Wrap, Format, ReplaceWith, Replace)
var found = selection.Find.Execute(find, true, false, false, false, false, true,
                                   wdFindContinue, false, replace, wdReplaceOne);
WScript.Echo(found ? "replaced \"" + find + "\" by \"" + replace + "\""
                   : "\"" + find + "\" is not in the document");
WScript.Echo("saved: " + doc.Saved);

doc.SaveAs(target, wdFormatRTF);
WScript.Echo("saved as " + target);
doc.Close(false);
word.Quit();
WScript.Echo("Word has quit");
