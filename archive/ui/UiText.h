/*
 * Turns the archive manager's text numbers into shown strings by passing every lookup to
 * suite::StowmarkStrings(). Text takes only a number, while Format also passes a list of
 * arguments. The UiText numbers name the program's own texts, and the Message numbers name texts
 * taken from the specification. Both are plain int constants meant for Text or Format, so the
 * compiler cannot tell a wrong number from a right one.
 */
#pragma once

#include <QString>

#include "suite/SuiteStrings.h"

namespace tolmar::archive::ui {

// Every text the archive manager shows, by number.
inline QString Text(int id) { return suite::StowmarkStrings().Text(id); }
// Format calls suite::StowmarkStrings() on each use, as Text does, and leaves the placing of the
// arguments to that object's Format.
inline QString Format(int id, const QStringList& arguments) {
  return suite::StowmarkStrings().Format(id, arguments);
}

// Numbers of the program's own texts.
namespace UiText {
// These numbers run upward from 603. Each must stay unique: Text depends only on the number, so
// two names sharing one number would always show the same text.
inline constexpr int kCurrentUser = 603;
inline constexpr int kMenuFile = 604;
inline constexpr int kMenuEdit = 605;
inline constexpr int kMenuView = 606;
inline constexpr int kMenuQuery = 607;
inline constexpr int kMenuDevice = 608;
inline constexpr int kMenuHelp = 609;
inline constexpr int kUpMenu = 610;
inline constexpr int kRefreshMenu = 611;
inline constexpr int kRefreshAll = 612;
inline constexpr int kSelectAll = 613;
inline constexpr int kDelete = 614;
inline constexpr int kPatientDetails = 615;
inline constexpr int kSave = 616;
inline constexpr int kExit = 617;
inline constexpr int kAbout = 618;
inline constexpr int kPreviousPage = 619;
inline constexpr int kNextPage = 620;
inline constexpr int kFirstPage = 621;
inline constexpr int kLastPage = 622;
inline constexpr int kPageStatus = 623;
inline constexpr int kLoading = 624;
inline constexpr int kLoadFailed = 625;
inline constexpr int kQueryBar = 626;
inline constexpr int kThumbnails = 627;
inline constexpr int kInfoMode = 628;
inline constexpr int kModeStandardPatient = 629;
// The numbers 630 to 632 have no name here, so kCopyTo follows kModeStandardPatient at 633.
inline constexpr int kCopyTo = 633;
inline constexpr int kClearDisc = 634;
inline constexpr int kRestoreDisc = 635;
inline constexpr int kDeleteMapped = 636;
inline constexpr int kViewImagesMenu = 637;
inline constexpr int kWriteReportMenu = 638;
inline constexpr int kBarName = 639;
inline constexpr int kBarStudyNo = 640;
inline constexpr int kMale = 641;
inline constexpr int kFemale = 642;
inline constexpr int kOther = 643;
inline constexpr int kBarDate = 644;
inline constexpr int kBarQuery = 645;
inline constexpr int kBarClear = 646;
inline constexpr int kBarToday = 647;
inline constexpr int kBarYesterday = 648;
inline constexpr int kBarModality = 649;
inline constexpr int kBarRecent = 650;
inline constexpr int kBarDays = 651;
inline constexpr int kDialogPatientName = 652;
// The numbers from 653 to 658 are unnamed. Later gaps are 665, 670 to 671, 673 to 675, and 688 to
// 689.
inline constexpr int kDialogSaveCondition = 659;
inline constexpr int kDialogAdvanced = 660;
inline constexpr int kDialogExplanation = 661;
inline constexpr int kDialogTitle = 662;
inline constexpr int kFormulaTitle = 663;
inline constexpr int kFormulaItems = 664;
inline constexpr int kFormulaValue = 666;
inline constexpr int kFormulaReset = 667;
inline constexpr int kFormulaClearAll = 668;
inline constexpr int kFormulaText = 669;
inline constexpr int kParamViewImages = 672;
inline constexpr int kParamAutoRefresh = 676;
inline constexpr int kParamInterval = 677;
inline constexpr int kParamRefreshOnActivate = 678;
inline constexpr int kParamDoubleClick = 679;
inline constexpr int kParamSeconds = 680;
inline constexpr int kDiscTitle = 681;
inline constexpr int kDiscFirst = 682;
inline constexpr int kDiscLast = 683;
inline constexpr int kDetailsTitle = 684;
inline constexpr int kParameterMenu = 685;
inline constexpr int kOk = 686;
inline constexpr int kCancel = 687;
inline constexpr int kDatabaseFailed = 690;
inline constexpr int kAboutText = 691;
inline constexpr int kYes = 692;
inline constexpr int kNo = 693;
}  // namespace UiText

// Message and caption numbers of the specification's own texts used here.
namespace Message {
// These are not in numeric order (360, 180, 325, ...), so check any new number against the whole
// list for duplicates.
inline constexpr int kEmptyCondition = 360;
inline constexpr int kInvalidTerm = 180;
inline constexpr int kNextStart = 325;
inline constexpr int kValueRefused = 600;
inline constexpr int kHisProgress = 319;
inline constexpr int kParameterSheet = 348;
inline constexpr int kViewMenu = 237;
}  // namespace Message

}  // namespace tolmar::archive::ui
