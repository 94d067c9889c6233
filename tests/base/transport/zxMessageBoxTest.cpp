/*
 * Checks the kind, caption, text and answer of the message boxes. CtestBoxes stands in as
 * presenter, records each box in m_calls and gives the answers queued beforehand; the second test
 * takes the presenter away and expects fixed results.
 */
#include "support/testBoxes.h"
#include "transport/zxMessageBox.h"

#include <gtest/gtest.h>

TEST(MessageBoxes, CaptionsAndAnswers)
{
    qvtest::CtestBoxes boxes;
    zxMessageBox("broken");
    zxInfoBox("told", "");
    boxes.AnswerYes();
    EXPECT_TRUE(zxQuestionBox("sure?", "Ask"));
    // The one queued Yes went to the question before, so this one gets No.
    EXPECT_FALSE(zxQuestionBox("again?"));
    zxNotImplementedBox();
    ASSERT_EQ(boxes.m_calls.size(), 5u);
    EXPECT_EQ(boxes.m_calls[0].kind, zxBOX_ERROR);
    EXPECT_EQ(boxes.m_calls[0].caption, "Quorvanti");
    EXPECT_EQ(boxes.m_calls[1].kind, zxBOX_INFO);
    EXPECT_EQ(boxes.m_calls[1].caption, ""); // an empty caption stays empty
    EXPECT_EQ(boxes.m_calls[2].caption, "Ask");
    EXPECT_EQ(boxes.m_calls[3].kind, zxBOX_QUESTION);
    EXPECT_EQ(boxes.m_calls[4].text, "Not implemented yet");
    EXPECT_EQ(zxAppTitle(), "Quorvanti");
    EXPECT_EQ(zxNewLine(), "\n");
}

TEST(MessageBoxes, WithoutPresenterNothingBlocksAndQuestionsSayNo)
{
    // The presenter is shared by the whole process, so the previous one is put back at the end.
    zxBoxPresenter previous = zxSetBoxPresenter(nullptr);
    EXPECT_FALSE(zxQuestionBox("unattended?"));
    EXPECT_EQ(zxMessageBox("x"), 0);
    zxSetBoxPresenter(previous);
}
