package com.vudeve.probe;

import com.vudeve.AppActivity;
import com.vudeve.UBridge;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;

/**
 * The bridge's services in tests: records every call as the JVM entered it (the UBridge
 * method's name and JNI descriptor, read from the stack, and the argument values with their
 * Java types), answers from a table, fails on request and sends messages back from a thread
 * of its own, as the phone's SDK callbacks do.
 */
public final class CallRecorder implements UBridge.Services {
    private static final CallRecorder INSTANCE = new CallRecorder();
    private static final StackWalker WALKER = StackWalker.getInstance();

    private final List<String> mCalls = new ArrayList<>();
    private final List<String> mThreads = new ArrayList<>();
    private final Map<String, String> mAnswers = new ConcurrentHashMap<>();
    private final Map<String, String[]> mReplies = new ConcurrentHashMap<>();
    private volatile String mThrowOn;
    private final List<Thread> mSenders = new ArrayList<>();

    /** Installs a fresh recorder as the bridge's services. */
    public static void install() {
        synchronized (INSTANCE) {
            INSTANCE.mCalls.clear();
            INSTANCE.mThreads.clear();
        }
        INSTANCE.mAnswers.clear();
        INSTANCE.mReplies.clear();
        INSTANCE.mThrowOn = null;
        AppActivity.installServices(INSTANCE);
    }

    /** The answer of {@code method} from now on, as text ("true", "23", "OPPO", "null"). */
    public static void answer(String method, String value) {
        INSTANCE.mAnswers.put(method, value);
    }

    /** The next call of {@code method} throws. */
    public static void throwOn(String method) {
        INSTANCE.mThrowOn = method;
    }

    /**
     * When {@code method} is called, a new thread sends {@code messages} ("method|arg" each) to
     * the game's root object, one after the other, without waiting for the game.
     */
    public static void replyFromThread(String method, String[] messages) {
        INSTANCE.mReplies.put(method, messages.clone());
    }

    /** Every call since the last take: "Name(descriptor) value value ...". */
    public static String[] takeCalls() {
        synchronized (INSTANCE) {
            String[] out = INSTANCE.mCalls.toArray(new String[0]);
            INSTANCE.mCalls.clear();
            return out;
        }
    }

    /** The Java names of the threads the calls since the last take came on. */
    public static String[] takeThreads() {
        synchronized (INSTANCE) {
            String[] out = INSTANCE.mThreads.toArray(new String[0]);
            INSTANCE.mThreads.clear();
            return out;
        }
    }

    /** Sends {@code messages} ("object|method|arg" each) from a new thread and waits for it. */
    public static void sendFromThread(String[] messages) throws InterruptedException {
        Thread t = new Thread(() -> {
            for (String m : messages) {
                String[] p = m.split("\\|", 3);
                UBridge.SendMessage(p[0], p[1], p.length > 2 ? p[2] : "");
            }
        }, "probe-sender");
        t.start();
        t.join();
    }

    /** Waits for the reply threads started so far. */
    public static void joinReplies() throws InterruptedException {
        List<Thread> senders;
        synchronized (INSTANCE) {
            senders = new ArrayList<>(INSTANCE.mSenders);
            INSTANCE.mSenders.clear();
        }
        for (Thread t : senders) t.join();
    }

    @Override
    public Object call(String method, Object[] args) {
        String descriptor = WALKER.walk(frames -> frames
                .filter(f -> f.getClassName().equals(UBridge.class.getName())
                        && f.getMethodName().equals(method))
                .map(StackWalker.StackFrame::getDescriptor)
                .findFirst()
                .orElse("(?)?"));
        StringBuilder line = new StringBuilder(method).append(descriptor);
        for (Object a : args) line.append(' ').append(render(a));
        synchronized (this) {
            mCalls.add(line.toString());
            mThreads.add(Thread.currentThread().getName());
        }
        if (method.equals(mThrowOn)) {
            mThrowOn = null;
            throw new IllegalStateException("probe failure in " + method);
        }
        String[] replies = mReplies.get(method);
        if (replies != null) {
            Thread t = new Thread(() -> {
                for (String r : replies) {
                    String[] p = r.split("\\|", 2);
                    UBridge.SendToGame(p[0], p.length > 1 ? p[1] : "");
                }
            }, "probe-reply");
            synchronized (this) {
                mSenders.add(t);
            }
            t.start();
        }
        String answer = mAnswers.get(method);
        if (answer == null) return null;
        char result = descriptor.charAt(descriptor.length() - 1);
        switch (result) {
            case 'Z': return Boolean.parseBoolean(answer);
            case 'I': return Integer.parseInt(answer);
            default: return answer.equals("null") ? null : answer;
        }
    }

    // The value as the C++ tests print one: strings quoted, null as null; the box's type is
    // already pinned by the descriptor.
    private static String render(Object a) {
        if (a == null) return "null";
        if (a instanceof String) return "\"" + a + "\"";
        return a.toString();
    }
}
