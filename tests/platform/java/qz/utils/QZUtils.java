package qz.utils;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * The app's Java side as the native tests see it: the three request methods the native code calls,
 * the native answer method it implements, and controls for the tests. Every request is recorded;
 * a per-action script says what the text request returns, which answers are sent back through
 * {@link #cppcallback} right after any request, and whether the request throws.
 */
public final class QZUtils {
    public static final int FORM_VOID = 0;
    public static final int FORM_CALLBACK = 1;
    public static final int FORM_RETSTRING = 2;

    private static final class Call {
        final int form;
        final int action;
        final int value;
        final String text;

        Call(int form, int action, int value, String text) {
            this.form = form;
            this.action = action;
            this.value = value;
            this.text = text;
        }
    }

    private static final class Answer {
        final int value;
        final String text;
        final int action;

        Answer(int value, String text, int action) {
            this.value = value;
            this.text = text;
            this.action = action;
        }
    }

    private static final List<Call> calls = new ArrayList<>();
    private static final Map<Integer, String> returns = new HashMap<>();
    private static final Map<Integer, List<Answer>> answers = new HashMap<>();
    private static final Map<Integer, Boolean> throwing = new HashMap<>();

    private QZUtils() {}

    // --- what the native side calls ---

    public static void cpp_actionvoid(int action, String text) {
        request(FORM_VOID, action, 0, text);
    }

    public static void cpp_actionvoid_callback(int action, int value, String text) {
        request(FORM_CALLBACK, action, value, text);
    }

    public static String cpp_action_retstring(int action, String text) {
        request(FORM_RETSTRING, action, 0, text);
        synchronized (QZUtils.class) {
            return returns.containsKey(action) ? returns.get(action) : "";
        }
    }

    public static native void cppcallback(int value, String text, int action);

    private static void request(int form, int action, int value, String text) {
        List<Answer> toSend;
        synchronized (QZUtils.class) {
            calls.add(new Call(form, action, value, text));
            if (Boolean.TRUE.equals(throwing.get(action))) {
                throw new IllegalStateException("scripted failure of request " + action);
            }
            List<Answer> scripted = answers.get(action);
            toSend = scripted == null ? new ArrayList<>() : new ArrayList<>(scripted);
        }
        for (Answer a : toSend) {
            cppcallback(a.value, a.text, a.action);
        }
    }

    // --- test controls ---

    public static synchronized void reset() {
        calls.clear();
        returns.clear();
        answers.clear();
        throwing.clear();
    }

    /** The text request {@code action} returns; null is allowed, to test the native side. */
    public static synchronized void scriptReturn(int action, String text) {
        returns.put(action, text);
    }

    /** Adds an answer sent after every request {@code action}. */
    public static synchronized void scriptAnswer(int action, int value, String text, int answerAction) {
        answers.computeIfAbsent(action, k -> new ArrayList<>()).add(new Answer(value, text, answerAction));
    }

    public static synchronized void scriptThrow(int action, boolean on) {
        throwing.put(action, on);
    }

    public static synchronized int callCount() {
        return calls.size();
    }

    public static synchronized int callForm(int i) {
        return calls.get(i).form;
    }

    public static synchronized int callAction(int i) {
        return calls.get(i).action;
    }

    public static synchronized int callValue(int i) {
        return calls.get(i).value;
    }

    public static synchronized String callText(int i) {
        return calls.get(i).text;
    }

    /** The Java side speaking on its own: an event or a late answer. */
    public static void answer(int value, String text, int action) {
        cppcallback(value, text, action);
    }

    /** A text made on the Java side, so tests can check what arrives natively. */
    public static String sample(int which) {
        switch (which) {
            case 0: return "Grüße, 你好, こんにちは";
            case 1: return "emoji \uD83C\uDF88 and NUL \u0000 inside";
            case 2: return "lone \uD800 surrogate";
            default: return "";
        }
    }
}
