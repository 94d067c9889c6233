/*
 * Checks the Yes/No/Cancel box: queued answers are used up in order, one for each box, and No is
 * the result when none is left or no presenter is set.
 */
#include "support/testBoxes.h"
#include "transport/zxMessageBox.h"

#include <gtest/gtest.h>

TEST(QuestionCancelBox, AnswersInOrderThenNo)
{
    qvtest::CtestBoxes boxes;
    boxes.AnswerYes();
    boxes.AnswerCancel();
    boxes.AnswerCancel(); // a Yes/No box takes it as No
    EXPECT_EQ(zxQuestionCancelBox("save?", "Q"), wxID_YES);
    EXPECT_EQ(zxQuestionCancelBox("save?", "Q"), wxID_CANCEL);
    EXPECT_FALSE(zxQuestionBox("sure?"));
    // Three answers were queued and three boxes took them, the Yes/No box included.
    EXPECT_EQ(zxQuestionCancelBox("save?", "Q"), wxID_NO);
    ASSERT_EQ(boxes.m_calls.size(), 4u);
    EXPECT_EQ(boxes.m_calls[0].kind, zxBOX_QUESTION_CANCEL);
    EXPECT_EQ(boxes.m_calls[0].caption, "Q");
}

TEST(QuestionCancelBox, WithoutPresenterItIsNo)
{
    zxBoxPresenter previous = zxSetBoxPresenter(nullptr);
    EXPECT_EQ(zxQuestionCancelBox("unattended?", "Q"), wxID_NO);
    zxSetBoxPresenter(previous);
}
