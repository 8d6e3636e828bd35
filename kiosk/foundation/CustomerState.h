#pragma once

#include <QtGlobal>

// The numbers of the customer state machine, by name. The numbers are the
// machine's own: screens are labelled by them (frmBScreen::FlashLName), logs
// and the journal print them, and supervisors know them. 1 to 107 show a
// screen of their own; from 1001 up they are hand-overs and time-outs
// without one. Where a screen comes in two, the second is for a kiosk whose
// receipt printer is not working. They live here, below the engine, because
// the supervisor's menus send the engine a state too.
namespace State {

// Before the first state: the engine start shows the start-up screen.
inline constexpr qint32 Initial = 0;

// ---- Idle, welcome and card stage ----
inline constexpr qint32 WelcomeWithCardReader = 1;
inline constexpr qint32 WelcomeNoCardReader = 2;
inline constexpr qint32 CardAccepted = 3; // the customer takes the card back
inline constexpr qint32 LanguageChoice = 5;
inline constexpr qint32 CardUnreadable = 39;
inline constexpr qint32 CardJammedAfterReadError = 40;
inline constexpr qint32 CardJammedAfterReadErrorNoPrinter = 41;
inline constexpr qint32 CardNotSupported = 42;
// No handler enters these two; their screens and rows stay.
inline constexpr qint32 CardJammedAfterNotSupported = 43;
inline constexpr qint32 CardJammedAfterNotSupportedNoPrinter = 44;
inline constexpr qint32 CardExpired = 45;
inline constexpr qint32 CardExpiredNoPrinter = 46;
inline constexpr qint32 CardJammedAfterExpiry = 47;
inline constexpr qint32 CardJammedAfterExpiryNoPrinter = 48;
inline constexpr qint32 CardJammedAfterAccepted = 49;
inline constexpr qint32 CardJammedAfterAcceptedNoPrinter = 50;
// "Please take your card and any cheques returned to you."
inline constexpr qint32 TakeCardAndCheques = 52;
inline constexpr qint32 CardRetained = 55;
inline constexpr qint32 CardRetainedNoPrinter = 56;
inline constexpr qint32 ReturnToIdle = 1001;
inline constexpr qint32 Advertisements = 1002;
inline constexpr qint32 CardNotTaken = 1007;
inline constexpr qint32 SupervisorCard = 1100;

// ---- Deposit entry ----
inline constexpr qint32 Authorisation = 4; // please wait
inline constexpr qint32 AccountNumberEntry = 6;
inline constexpr qint32 AccountNoAccess = 7;
inline constexpr qint32 AccountInvalid = 8;
inline constexpr qint32 AmountEntry = 9;
inline constexpr qint32 ReferenceEntry = 10;
inline constexpr qint32 DepositCardAccountChoice = 12;
inline constexpr qint32 CreditCardAccountChoice = 13;
// The reference again, after the account's rule refused it.
inline constexpr qint32 ReferenceRefused = 22;
inline constexpr qint32 NextBusinessDateNotice = 23;
inline constexpr qint32 NoReceiptNotice = 24;
inline constexpr qint32 CustomerTimeout = 54; // the customer did not answer
inline constexpr qint32 AddReferencePrompt = 71;
inline constexpr qint32 NextBusinessDateDuringAuthorisation = 87;
inline constexpr qint32 PaymentChoice = 101;
inline constexpr qint32 CardNumberEntry = 102; // credit card or customer number
inline constexpr qint32 CardNumberNoAccess = 103;
inline constexpr qint32 CardNumberInvalid = 104;
inline constexpr qint32 ThirdInvalidNumber = 105;
inline constexpr qint32 ThirdInvalidNumberNoPrinter = 107;
inline constexpr qint32 AccountChoiceDecision = 1003;
inline constexpr qint32 ReferenceNotGiven = 1010;
inline constexpr qint32 NextBusinessDateNotAnswered = 1021;
inline constexpr qint32 DepositReplyLost = 1022; // no reply in 90 s
inline constexpr qint32 ScannerSilent = 1023;    // after the deposit was opened
// Waiting for the card host's answer to a re-entered amount.
inline constexpr qint32 ReenteredAmountReply = 1050;
inline constexpr qint32 DepositRequestAgain = 1051; // with a new audit number

// ---- Cheque stage ----
inline constexpr qint32 ReenteredAmount = 11;
inline constexpr qint32 PlaceCheques = 25;
inline constexpr qint32 ChequeBeingRead = 26;
inline constexpr qint32 ChequeReturned = 27;
inline constexpr qint32 ChequeAccepted = 28;
inline constexpr qint32 RetryAfterBatch = 29; // further cheques may be inserted
inline constexpr qint32 RetryAfterLaterBatch = 30;
inline constexpr qint32 NoChequeAccepted = 57;
inline constexpr qint32 DocumentEjectedDown = 58;
inline constexpr qint32 ChequeFault = 59; // a jam or a scanner failure
inline constexpr qint32 ChequeFaultNoPrinter = 60;
inline constexpr qint32 ReenteredAmountNotGiven = 61;
inline constexpr qint32 ReenteredAmountNotGivenNoPrinter = 62;
inline constexpr qint32 ReturnedChequesNotTaken = 63;
inline constexpr qint32 ReturnedChequesNotTakenNoPrinter = 64;
inline constexpr qint32 ChequesNotReinserted = 65;
inline constexpr qint32 ChequesNotReinsertedNoPrinter = 66;
inline constexpr qint32 RemoveCheques = 68;
inline constexpr qint32 RetryOrFinish = 69;
inline constexpr qint32 ChequesNotReinsertedTimeout = 1011;
inline constexpr qint32 ReinsertScreenTimeout = 1012; // 65 or 66 not answered
inline constexpr qint32 ReenteredAmountTimeout = 1013;
inline constexpr qint32 RetryNotTaken = 1014;
inline constexpr qint32 ReturnedChequesTimeout = 1016;
inline constexpr qint32 ChequesNotInserted = 1017;

// ---- Closing ----
inline constexpr qint32 PrintChoice = 32;
inline constexpr qint32 PrintChoiceNoPrinter = 34;
inline constexpr qint32 ReceiptPrinting = 35;
inline constexpr qint32 NoReceipt = 36;
inline constexpr qint32 TransactionCancelled = 37;
inline constexpr qint32 TransactionEnd = 38; // thank you
inline constexpr qint32 FurtherTransactionOffer = 70;
// The card host rejected the deposit: one screen per reject group.
inline constexpr qint32 HostRejectProblem = 80;
inline constexpr qint32 HostRejectCardFeeOverdue = 81;
inline constexpr qint32 HostRejectHotCard = 82;
inline constexpr qint32 HostRejectExpiredCard = 83;
inline constexpr qint32 HostRejectIrregularAccount = 84;
inline constexpr qint32 HostRejectIrregularCard = 85;
inline constexpr qint32 HostRejectOverLimit = 86; // also an amount above the limit
inline constexpr qint32 PrintChoiceDecision = 1005;
inline constexpr qint32 PrintChoiceNotAnswered = 1006; // or a fault screen
inline constexpr qint32 FaultScreenCancelled = 1008;
inline constexpr qint32 HostRejectClosed = 1009;
inline constexpr qint32 FaultScreenNotAnswered = 1015;
inline constexpr qint32 ReceiptTaken = 1018; // or no receipt
inline constexpr qint32 JamOrFailureChoice = 1019;
inline constexpr qint32 FurtherTransactionNotAnswered = 1020;

// ---- Faults ----
inline constexpr qint32 OutOfOrder = 51;
inline constexpr qint32 OutOfService = 53;
inline constexpr qint32 ScheduledShutdown = 98;
inline constexpr qint32 OutOfServiceCardHostFailed = 99; // after a start fault
inline constexpr qint32 OutOfServiceStartFault = 100;
inline constexpr qint32 ScannerJamAtStart = 1101;         // the paper path is being flushed
inline constexpr qint32 ScannerJamNotCleared = 1102;      // 10 s after the flush

} // namespace State
